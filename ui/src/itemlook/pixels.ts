// The picture effects on raw RGBA pixels, row by row. Pure, so they run
// anywhere; picture.ts feeds them from a canvas.

const grey = (r: number, g: number, b: number) => 0.299 * r + 0.587 * g + 0.114 * b;

export function monoPixels(px: Uint8ClampedArray): void {
  for (let i = 0; i < px.length; i += 4) {
    const y = grey(px[i], px[i + 1], px[i + 2]);
    px[i] = y;
    px[i + 1] = y;
    px[i + 2] = y;
  }
}

export function sepiaPixels(px: Uint8ClampedArray): void {
  for (let i = 0; i < px.length; i += 4) {
    const r = px[i], g = px[i + 1], b = px[i + 2];
    px[i] = Math.min(255, 0.393 * r + 0.769 * g + 0.189 * b);
    px[i + 1] = Math.min(255, 0.349 * r + 0.686 * g + 0.168 * b);
    px[i + 2] = Math.min(255, 0.272 * r + 0.534 * g + 0.131 * b);
  }
}

export function invertPixels(px: Uint8ClampedArray): void {
  for (let i = 0; i < px.length; i += 4) {
    px[i] = 255 - px[i];
    px[i + 1] = 255 - px[i + 1];
    px[i + 2] = 255 - px[i + 2];
  }
}

const CLEAR_BELOW_ALPHA = 40;

/** Floyd–Steinberg to black and white over white; nearly clear white pixels become clear. */
export function ditherPixels(px: Uint8ClampedArray, width: number, height: number): void {
  const values = new Float32Array(width * height);
  for (let p = 0; p < values.length; p++) {
    const i = p * 4;
    const a = px[i + 3] / 255;
    values[p] = grey(px[i], px[i + 1], px[i + 2]) * a + 255 * (1 - a);
  }
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const p = y * width + x;
      const old = values[p];
      const v = old < 128 ? 0 : 255;
      values[p] = v;
      const err = old - v;
      if (x + 1 < width) values[p + 1] += (err * 7) / 16;
      if (y + 1 < height) {
        if (x > 0) values[p + width - 1] += (err * 3) / 16;
        values[p + width] += (err * 5) / 16;
        if (x + 1 < width) values[p + width + 1] += err / 16;
      }
    }
  }
  for (let p = 0; p < values.length; p++) {
    const i = p * 4;
    const v = values[p];
    const clear = v === 255 && px[i + 3] < CLEAR_BELOW_ALPHA;
    px[i] = v;
    px[i + 1] = v;
    px[i + 2] = v;
    px[i + 3] = clear ? 0 : 255;
  }
}
