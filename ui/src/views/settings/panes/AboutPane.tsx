// Which Vesk this is, its updates, and what this computer's web view can draw.
import { useMemo } from "react";
import { Check, X } from "@phosphor-icons/react";
import { middleCut } from "../../../format/text";
import { api } from "../../../bridge/api";
import { inShell } from "../../../bridge/ipc";
import { checkForUpdate } from "../../../hooks/updateSchedule";
import { useStore } from "../../../store/store";
import { BrandMark, Switch } from "../../../widgets/Layout";
import { capabilities, engineOf, pageProbe, platformName } from "../aboutLogic";
import { Block, Line, PaneHead } from "../blocks";
import { useOnce } from "../useOnce";
import { PATH_SHOWN } from "./DataPane";
import "./office.css";

export function AboutPane() {
  const info = useOnce(api.appInfo);
  const autoUpdate = useStore((s) => s.settings.autoUpdate !== false);
  const platform = useStore((s) => s.platform);
  const engine = useMemo(() => engineOf(navigator.userAgent, platform === "linux"), [platform]);
  const checks = useMemo(() => capabilities(pageProbe), []);
  const failed = info?.error;
  const dataDir = info?.value?.dataDir;

  const openFolder = () => {
    if (dataDir) void useStore.getState().runWithToast(() => api.openPath(dataDir));
  };

  return (
    <>
      <PaneHead pane="about" />
      <Block id="about" title="Vesk">
        <div className="set-about-brand">
          <BrandMark size={40} />
          <div>
            <span className="set-about-word">vesk</span>
            <p className="set-about-tagline">Everything in its place.</p>
          </div>
        </div>
        <Line label="Version">
          <span className={failed ? "set-error" : "set-mono"}>{failed ?? info?.value?.version ?? "…"}</span>
        </Line>
        <Line label="Running on">
          <span>{failed ?? (info?.value ? `${platformName(info.value.platform)}${inShell ? "" : " · browser preview"}` : "…")}</span>
        </Line>
        <Line
          label="Data folder"
          hint={failed ? <span className="set-error">{failed}</span>
            : dataDir ? <span className="set-mono" title={dataDir}>{middleCut(dataDir, PATH_SHOWN)}</span> : "Looking…"}
        >
          <button type="button" className="w-button" disabled={!dataDir} onClick={openFolder}>Open folder</button>
        </Line>
      </Block>
      <Block id="updates" title="Updates" hint="Vesk asks its own release page for a newer version. Nothing is downloaded until you say so.">
        <Line label="Look for updates" hint="Shortly after Vesk starts, and every few hours after that. A quiet toast offers the new version.">
          {(id) => <Switch id={id} on={autoUpdate} label="Look for updates" onChange={(on) => void useStore.getState().saveSettings({ autoUpdate: on })} />}
        </Line>
        <Line label="Check now" hint={inShell ? "Asks right away and says what it found." : "Updates need the desktop app."}>
          <button type="button" className="w-button" disabled={!inShell} onClick={() => void checkForUpdate(true)}>Check for updates</button>
        </Line>
      </Block>
      <Block id="system" title="This computer" hint={`Vesk draws itself with ${engine}. Here's what that allows.`}>
        {checks.map((c) => (
          <Line key={c.name} label={c.name} hint={c.sentence}>
            <span className={`set-check ${c.works ? "is-on" : "is-off"}`}>
              {c.works ? <Check size={13} weight="bold" aria-hidden /> : <X size={13} weight="bold" aria-hidden />}
              {c.works ? "Works" : "Not here"}
            </span>
          </Line>
        ))}
      </Block>
    </>
  );
}
