// What the about pane reads from the web view: its engine and what it can draw.

/** The engine named by a user agent; linux tells WebKitGTK from other WebKit builds. */
export function engineOf(userAgent: string, linux: boolean): string {
  const edge = /\bEdg\/([\d.]+)/.exec(userAgent);
  if (edge) return `WebView2 (Edge ${edge[1]})`;
  const chrome = /Chrome\/([\d.]+)/.exec(userAgent);
  if (chrome) return `Chromium ${chrome[1]}`;
  if (/\bAppleWebKit\//.test(userAgent)) return linux ? "WebKitGTK" : "WebKit";
  return "Unknown";
}

export function platformName(platform: string): string {
  if (platform === "windows") return "Windows";
  if (platform === "macos") return "macOS";
  return "Linux";
}

export interface Capability {
  name: string;
  works: boolean;
  sentence: string;
}

export interface WebViewProbe {
  supports(property: string, value: string): boolean;
  /** Whether a WebGL context can be made (and released at once). */
  webgl(): boolean;
}

export function capabilities(probe: WebViewProbe): Capability[] {
  const blur = probe.supports("backdrop-filter", "blur(2px)") || probe.supports("-webkit-backdrop-filter", "blur(2px)");
  const gl = probe.webgl();
  const container = probe.supports("container-type", "inline-size");
  return [
    {
      name: "Glass blur", works: blur,
      sentence: blur ? "Glass and acrylic panels blur what's behind them." : "Panels stay see-through but can't blur. Acrylic's grain still shows.",
    },
    {
      name: "Aurora", works: gl,
      sentence: gl ? "The aurora background runs on the graphics card." : "No WebGL here, so the aurora background shows as a mesh instead.",
    },
    {
      name: "Adaptive layouts", works: container,
      sentence: container ? "Pickers rearrange to fit the space they have." : "Pickers use a simpler grid on this older web view.",
    },
  ];
}

/** The probe of the page's own web view. */
export const pageProbe: WebViewProbe = {
  supports: (property, value) => typeof CSS !== "undefined" && typeof CSS.supports === "function" && CSS.supports(property, value),
  webgl() {
    if (typeof WebGLRenderingContext === "undefined") return false;
    try {
      const canvas = document.createElement("canvas");
      const gl = (canvas.getContext("webgl2") ?? canvas.getContext("webgl")) as WebGLRenderingContext | null;
      if (!gl) return false;
      gl.getExtension("WEBGL_lose_context")?.loseContext();
      return true;
    } catch {
      return false;
    }
  },
};
