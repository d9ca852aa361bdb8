// The aurora: a small WebGL canvas that draws only while it is seen, moving
// and allowed to move, at 30 frames a second at most (20 on a software
// renderer) and at half the screen's resolution or less.
import { FRAGMENT_SHADER, VERTEX_SHADER } from "./auroraShader";

export interface AuroraSettings {
  colours: { bg: string; glow: [string, string, string] };
  intensity: number;
  speed: number;
  still: boolean;
  opaque: boolean;
}

export interface AuroraHandle {
  set(settings: AuroraSettings): void;
  destroy(): void;
}

type Vec3 = [number, number, number];
const SOFTWARE = /swiftshader|llvmpipe|softpipe|software|basic render/i;

/** RGB 0..1 of "#rgb", "#rrggbb", "rgb(…)" or "rgba(…)"; null for anything else. */
export function parseColour(text: string): Vec3 | null {
  const t = text.trim();
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(t);
  if (hex) {
    let d = hex[1];
    if (d.length === 3) d = d.replace(/./g, "$&$&");
    return [0, 2, 4].map((i) => parseInt(d.slice(i, i + 2), 16) / 255) as Vec3;
  }
  const fn = /^rgba?\(\s*([\d.]+)[\s,]+([\d.]+)[\s,]+([\d.]+)/i.exec(t);
  if (fn) return [fn[1], fn[2], fn[3]].map((v) => Math.min(255, Number(v)) / 255) as Vec3;
  return null;
}

function compile(gl: WebGLRenderingContext, type: number, source: string): WebGLShader | null {
  const shader = gl.createShader(type);
  if (!shader) return null;
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
    if (!gl.isContextLost()) console.error("[aurora]", gl.getShaderInfoLog(shader));
    gl.deleteShader(shader);
    return null;
  }
  return shader;
}

interface Program {
  program: WebGLProgram;
  buffer: WebGLBuffer;
  at: Record<string, WebGLUniformLocation | null>;
}

function build(gl: WebGLRenderingContext): Program | null {
  const vs = compile(gl, gl.VERTEX_SHADER, VERTEX_SHADER);
  const fs = compile(gl, gl.FRAGMENT_SHADER, FRAGMENT_SHADER);
  const program = vs && fs ? gl.createProgram() : null;
  const buffer = program ? gl.createBuffer() : null;
  if (!vs || !fs || !program || !buffer) return null;
  gl.attachShader(program, vs);
  gl.attachShader(program, fs);
  gl.linkProgram(program);
  gl.deleteShader(vs);
  gl.deleteShader(fs);
  if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
    if (!gl.isContextLost()) console.error("[aurora]", gl.getProgramInfoLog(program));
    return null;
  }
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
  const pos = gl.getAttribLocation(program, "a_pos");
  gl.enableVertexAttribArray(pos);
  gl.vertexAttribPointer(pos, 2, gl.FLOAT, false, 0, 0);
  const at: Program["at"] = {};
  for (const name of ["u_res", "u_time", "u_bg", "u_glow1", "u_glow2", "u_glow3", "u_amount", "u_base"]) {
    at[name] = gl.getUniformLocation(program, name);
  }
  return { program, buffer, at };
}

function loseContext(gl: WebGLRenderingContext): void {
  gl.getExtension("WEBGL_lose_context")?.loseContext();
}

export function createAurora(container: HTMLElement, initial: AuroraSettings, onLost: (lost: boolean) => void): AuroraHandle | null {
  const canvas = document.createElement("canvas");
  canvas.className = "bd-canvas";
  const gl = canvas.getContext("webgl", {
    alpha: true, premultipliedAlpha: true, antialias: false, depth: false, stencil: false,
    preserveDrawingBuffer: false, powerPreference: "low-power",
  });
  if (!gl) return null;
  let prog = build(gl);
  if (!prog) {
    loseContext(gl);
    return null;
  }

  const info = gl.getExtension("WEBGL_debug_renderer_info");
  const renderer = String(info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER));
  const software = SOFTWARE.test(renderer);
  const interval = 1000 / (software ? 20 : 30);
  const share = software ? 0.35 : 0.5;

  let settings = initial;
  let time = 30;
  let destroyed = false;
  let lost = false;
  let inView = true;
  let running = false;
  let raf = 0;
  let last: number | null = null;
  let lastDrawn = -Infinity;
  let frames = 0;
  let colours: Vec3[] | null = null;
  let oneFrame = 0;

  canvas.dataset.frames = "0";
  canvas.dataset.renderer = software ? "software" : "hardware";
  container.appendChild(canvas);

  const readColours = (): Vec3[] => {
    const style = getComputedStyle(container);
    const read = (name: string, fallback: string): Vec3 =>
      parseColour(style.getPropertyValue(name)) ?? parseColour(fallback) ?? [0, 0, 0];
    const [g1, g2, g3] = settings.colours.glow;
    return [read("--bg", settings.colours.bg), read("--glow-1", g1), read("--glow-2", g2), read("--glow-3", g3)];
  };

  const resize = () => {
    const ratio = Math.min(window.devicePixelRatio || 1, 1.5) * share;
    const w = Math.max(1, Math.round(container.clientWidth * ratio));
    const h = Math.max(1, Math.round(container.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
  };

  const draw = () => {
    if (!prog || lost || destroyed) return;
    colours ??= readColours();
    const { at } = prog;
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.uniform2f(at.u_res, canvas.width, canvas.height);
    gl.uniform1f(at.u_time, time);
    gl.uniform3fv(at.u_bg, colours[0]);
    gl.uniform3fv(at.u_glow1, colours[1]);
    gl.uniform3fv(at.u_glow2, colours[2]);
    gl.uniform3fv(at.u_glow3, colours[3]);
    gl.uniform1f(at.u_amount, Math.min(1, Math.max(0, settings.intensity)));
    gl.uniform1f(at.u_base, settings.opaque ? 1 : 0);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    frames += 1;
    canvas.dataset.frames = String(frames);
  };

  const shouldRun = () =>
    !destroyed && !lost && !settings.still && settings.speed > 0 && inView && document.visibilityState === "visible";

  const frame = (now: number) => {
    if (!shouldRun()) {
      running = false;
      return;
    }
    const elapsed = last === null ? 0 : Math.min(now - last, 100);
    last = now;
    time += (elapsed / 1000) * (0.02 + 0.16 * settings.speed);
    if (now - lastDrawn >= interval - 1) {
      lastDrawn = now;
      draw();
    }
    raf = requestAnimationFrame(frame);
  };

  // Runs the loop when it may run, else draws a single frame on the next animation frame.
  const wake = () => {
    if (destroyed || lost) return;
    if (shouldRun()) {
      if (!running) {
        running = true;
        last = null;
        raf = requestAnimationFrame(frame);
      }
    } else if (!oneFrame) {
      oneFrame = requestAnimationFrame(() => {
        oneFrame = 0;
        draw();
      });
    }
  };

  const stop = () => {
    cancelAnimationFrame(raf);
    cancelAnimationFrame(oneFrame);
    oneFrame = 0;
    running = false;
  };

  const resized = new ResizeObserver(() => {
    resize();
    if (!running) wake();
  });
  resized.observe(container);
  const seen = new IntersectionObserver((entries) => {
    inView = entries.some((e) => e.isIntersecting);
    wake();
  });
  seen.observe(container);
  const restyled = new MutationObserver(() => {
    colours = null;
    if (!running) wake();
  });
  restyled.observe(document.documentElement, { attributes: true, attributeFilter: ["style", "data-theme"] });
  const onVisibility = () => wake();
  document.addEventListener("visibilitychange", onVisibility);

  const onLostContext = (e: Event) => {
    e.preventDefault();
    lost = true;
    stop();
    prog = null;
    onLost(true);
  };
  const onRestored = () => {
    prog = build(gl);
    if (!prog) return;
    lost = false;
    colours = null;
    resize();
    onLost(false);
    wake();
  };
  canvas.addEventListener("webglcontextlost", onLostContext);
  canvas.addEventListener("webglcontextrestored", onRestored);

  resize();
  wake();

  return {
    set(next) {
      settings = next;
      colours = null;
      wake();
    },
    destroy() {
      if (destroyed) return;
      destroyed = true;
      stop();
      resized.disconnect();
      seen.disconnect();
      restyled.disconnect();
      document.removeEventListener("visibilitychange", onVisibility);
      canvas.removeEventListener("webglcontextlost", onLostContext);
      canvas.removeEventListener("webglcontextrestored", onRestored);
      if (prog && !gl.isContextLost()) {
        gl.deleteBuffer(prog.buffer);
        gl.deleteProgram(prog.program);
      }
      loseContext(gl);
      canvas.remove();
    },
  };
}
