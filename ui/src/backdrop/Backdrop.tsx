// The layers behind the views: the base colour, the CSS art of the kind, and
// the aurora canvas, a wallpaper pack or the user's picture above it.
import { type CSSProperties, useEffect, useMemo, useRef, useState } from "react";
import type { Appearance } from "../look/appearance";
import { fastRendering, lookVariables } from "../look/variables";
import { inShell } from "../bridge/ipc";
import { useStore } from "../store/store";
import { useMedia } from "../widgets/hooks";
import { type AuroraHandle, type AuroraSettings, createAurora } from "./aurora";
import { useImage } from "./imageCache";
import { PackArt } from "./PackArt";
import { resolvePack } from "./packs";
import "./backdrop.css";

export interface SeeThroughInputs {
  contained: boolean;
  inShell: boolean;
  platform: string;
  appearance: Appearance;
}

/** Only a Windows window has an effect to show through; elsewhere the backdrop is opaque. */
export function backdropSeeThrough({ contained, inShell: shell, platform, appearance }: SeeThroughInputs): boolean {
  return (contained || shell) && platform === "windows" && appearance.windowEffect !== "none"
    && appearance.surface !== "solid";
}

type Kind = Appearance["background"]["kind"];

export function effectiveKind(kind: Kind, auroraFailed: boolean, imageUrl: string | null): Kind {
  if (kind === "aurora" && auroraFailed) return "mesh";
  if (kind === "image" && !imageUrl) return "gradient";
  return kind;
}

const PREVIEW_VARS = ["--bg", "--ink", "--glow-1", "--glow-2", "--glow-3", "--bg-intensity", "--bg-speed", "--bg-veil", "--bg-blur"];

interface Props {
  contained?: boolean;
  /** A look to show instead of the page's (a preview). */
  appearance?: Appearance;
}

export function Backdrop({ contained = false, appearance: given }: Props) {
  const stored = useStore((s) => s.settings.appearance);
  const platform = useStore((s) => s.platform);
  const appearance = given ?? stored;
  const systemDark = useMedia("(prefers-color-scheme: dark)");
  const systemReduced = useMedia("(prefers-reduced-motion: reduce)");
  const dark = appearance.mode === "dark" || (appearance.mode === "system" && systemDark);
  const bg = appearance.background;
  const imageUrl = useImage(bg.kind === "image" ? bg.image : null);
  const [auroraFailed, setAuroraFailed] = useState(false);
  const kind = effectiveKind(bg.kind, auroraFailed, imageUrl);
  const seeThrough = backdropSeeThrough({ contained, inShell, platform, appearance });
  const reduced = appearance.motion === "reduced" || systemReduced;

  const vars = useMemo(() => lookVariables(appearance, dark), [appearance, dark]);
  const auroraSettings: AuroraSettings = {
    colours: { bg: vars["--bg"], glow: [vars["--glow-1"], vars["--glow-2"], vars["--glow-3"]] },
    intensity: bg.intensity,
    speed: bg.speed,
    still: reduced || fastRendering(appearance),
    opaque: !seeThrough,
  };
  const settingsRef = useRef(auroraSettings);
  settingsRef.current = auroraSettings;
  const host = useRef<HTMLDivElement>(null);
  const aurora = useRef<AuroraHandle | null>(null);
  const wantsAurora = bg.kind === "aurora";

  useEffect(() => {
    if (!wantsAurora || !host.current) return;
    const handle = createAurora(host.current, settingsRef.current, (lost) => setAuroraFailed(lost));
    if (!handle) {
      setAuroraFailed(true);
      return;
    }
    aurora.current = handle;
    setAuroraFailed(false);
    return () => {
      handle.destroy();
      aurora.current = null;
    };
  }, [wantsAurora]);

  const auroraKey = JSON.stringify(auroraSettings);
  useEffect(() => {
    aurora.current?.set(settingsRef.current);
  }, [auroraKey]);

  const style = given
    ? (Object.fromEntries(PREVIEW_VARS.map((k) => [k, vars[k]])) as CSSProperties)
    : undefined;
  const moving = bg.speed > 0.005 && !reduced;

  return (
    <div
      className={contained ? "backdrop bd-contained" : "backdrop"}
      aria-hidden="true"
      data-kind={kind}
      data-see-through={seeThrough ? "on" : "off"}
      style={style}
    >
      <div className="bd-base" />
      <div className="bd-art" data-art={kind} />
      {wantsAurora && <div className="bd-aurora" ref={host} hidden={auroraFailed} />}
      {kind === "pack" && (
        <div className="bd-pack" data-moving={moving ? "on" : "off"}>
          <PackArt pack={resolvePack(bg.pack)} />
        </div>
      )}
      {kind === "image" && imageUrl && (
        <>
          <div className="bd-image" style={{ backgroundImage: `url("${imageUrl.replace(/["\\\n]/g, encodeURIComponent)}")` }} />
          <div className="bd-veil" />
        </>
      )}
    </div>
  );
}
