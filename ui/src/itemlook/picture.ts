// Pictures for icon looks: loading, emoji drawings, square crops and effects.
// Results are cached for the page's life, keyed by what made them.
import { ditherPixels, invertPixels, monoPixels, sepiaPixels } from "./pixels";

export const PICTURE_UNREADABLE = "Couldn't read that picture.";

const cache = new Map<string, Promise<string>>();

export function loadPicture(source: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error(PICTURE_UNREADABLE));
    img.src = source;
  });
}

function canvas(size: number): [HTMLCanvasElement, CanvasRenderingContext2D] {
  const c = document.createElement("canvas");
  c.width = size;
  c.height = size;
  const ctx = c.getContext("2d");
  if (!ctx) throw new Error(PICTURE_UNREADABLE);
  return [c, ctx];
}

function drawCover(ctx: CanvasRenderingContext2D, img: CanvasImageSource & { width: number; height: number }, size: number) {
  const w = img.width || size;
  const h = img.height || size;
  const scale = Math.max(size / w, size / h);
  const dw = w * scale;
  const dh = h * scale;
  ctx.drawImage(img, (size - dw) / 2, (size - dh) / 2, dw, dh);
}

function remembered(key: string, make: () => Promise<string>): Promise<string> {
  const known = cache.get(key);
  if (known) return known;
  const made = make();
  cache.set(key, made);
  made.catch(() => cache.delete(key));
  return made;
}

const EMOJI_FONTS = '"Apple Color Emoji", "Segoe UI Emoji", "Noto Color Emoji", "Twemoji Mozilla", sans-serif';

export function emojiPicture(emoji: string, size = 96): Promise<string> {
  return remembered(`emoji:${size}:${emoji}`, async () => {
    const [c, ctx] = canvas(size);
    ctx.font = `${Math.round(size * 0.78)}px ${EMOJI_FONTS}`;
    ctx.textAlign = "center";
    ctx.textBaseline = "middle";
    ctx.fillText(emoji, size / 2, size / 2 + size * 0.04);
    return c.toDataURL("image/png");
  });
}

export async function squarePicture(source: string, size = 128): Promise<string> {
  const img = await loadPicture(source);
  const [c, ctx] = canvas(size);
  drawCover(ctx, img, size);
  return c.toDataURL("image/png");
}

export function applyEffect(source: string, effect: string, size = 96): Promise<string> {
  if (effect === "none") return Promise.resolve(source);
  return remembered(`${effect}:${size}:${source.length}:${source.slice(-40)}`, async () => {
    const img = await loadPicture(source);
    const [c, ctx] = canvas(size);
    if (effect === "pixel") {
      const [small, sctx] = canvas(16);
      drawCover(sctx, img, 16);
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(small, 0, 0, size, size);
      return c.toDataURL("image/png");
    }
    drawCover(ctx, img, size);
    const data = ctx.getImageData(0, 0, size, size);
    if (effect === "dither") ditherPixels(data.data, size, size);
    else if (effect === "mono") monoPixels(data.data);
    else if (effect === "sepia") sepiaPixels(data.data);
    else if (effect === "invert") invertPixels(data.data);
    ctx.putImageData(data, 0, 0);
    return c.toDataURL("image/png");
  });
}
