// The aurora's shaders: one full-screen triangle, and warped value noise
// carrying three slow pools of the look's glow colours.

export const VERTEX_SHADER = `
attribute vec2 a_pos;
void main() { gl_Position = vec4(a_pos, 0.0, 1.0); }
`;

export const FRAGMENT_SHADER = `
precision mediump float;
uniform vec2 u_res;
uniform float u_time;
uniform vec3 u_bg;
uniform vec3 u_glow1;
uniform vec3 u_glow2;
uniform vec3 u_glow3;
uniform float u_amount;
uniform float u_base;

// A sine-free hash of a lattice point.
float hash(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}

float noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  float a = hash(i);
  float b = hash(i + vec2(1.0, 0.0));
  float c = hash(i + vec2(0.0, 1.0));
  float d = hash(i + vec2(1.0, 1.0));
  return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

float fbm(vec2 p) {
  float v = 0.0;
  float amp = 0.5;
  mat2 m = mat2(1.6, 1.2, -1.2, 1.6);
  for (int i = 0; i < 4; i++) {
    v += amp * noise(p);
    p = m * p + 7.3;
    amp *= 0.5;
  }
  return v;
}

float pool(vec2 q, vec2 c, float size) {
  vec2 d = q - c;
  return exp(-dot(d, d) / size);
}

void main() {
  vec2 uv = gl_FragCoord.xy / u_res;
  float aspect = u_res.x / u_res.y;
  vec2 p = vec2(uv.x * aspect, uv.y);
  float t = u_time;
  vec2 warp = vec2(fbm(1.1 * p + vec2(0.0, 0.6 * t)), fbm(1.1 * p + vec2(5.2, 1.3) - vec2(0.5 * t, 0.0))) - 0.47;
  vec2 q = p + 0.85 * warp;
  vec2 c1 = vec2(0.22 * aspect + 0.12 * sin(t * 0.7), 0.8 + 0.08 * cos(t * 0.5));
  vec2 c2 = vec2(0.8 * aspect + 0.1 * cos(t * 0.6), 0.66 + 0.1 * sin(t * 0.4));
  vec2 c3 = vec2(0.5 * aspect + 0.16 * sin(t * 0.45), 0.14 + 0.07 * cos(t * 0.8));
  float w1 = 1.0 * pool(q, c1, 0.24);
  float w2 = 0.9 * pool(q, c2, 0.2);
  float w3 = 0.85 * pool(q, c3, 0.28);
  vec3 col = u_bg;
  col = mix(col, u_glow3, clamp(w3 * u_amount, 0.0, 1.0));
  col = mix(col, u_glow2, clamp(w2 * u_amount, 0.0, 1.0));
  col = mix(col, u_glow1, clamp(w1 * u_amount, 0.0, 1.0));
  col += (hash(gl_FragCoord.xy) - 0.5) / 255.0;
  float glow = clamp(max(w1, max(w2, w3)) * u_amount, 0.0, 1.0);
  float alpha = mix(u_base, 1.0, 0.9 * glow);
  gl_FragColor = vec4(col * alpha, alpha);
}
`;
