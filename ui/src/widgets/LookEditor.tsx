// The icon and title editor, and the button that opens it.
//
// LookEditor props: item, title (the text to preview), onClose.
// LookButton props: item, title, size (40).
import { type CSSProperties, useMemo, useRef, useState } from "react";
import { Image as ImageGlyph, PaintBrush } from "@phosphor-icons/react";
import { chooseWallpaper } from "../bridge/dialogs";
import { api } from "../bridge/api";
import { errorText } from "../bridge/errorText";
import { inShell } from "../bridge/ipc";
import { useStore } from "../store/store";
import type { Item } from "../store/types";
import { Modal } from "./Modal";
import { Segmented, Switch } from "./Layout";
import { ICON_SET, iconMatches, iconWords, useGlyphs } from "../itemlook/iconSet";
import { IconLook, ItemIcon, StyledTitle, loadTitleFace } from "../itemlook/IconLook";
import { type IconPart, type Look, readLook, type TitlePart } from "../itemlook/readLook";
import { EFFECTS, EMOJI, FACES, MOTIONS, TINTS, TITLE_COLOURS } from "../itemlook/vocabulary";

type Tab = "set" | "emoji" | "image";

const HEX6 = /^#[0-9a-fA-F]{6}$/;

/** The look saved with every change, as the item's data.look. */
function save(item: Item, look: Look): void {
  const stored: Record<string, unknown> = {};
  if (look.icon) stored.icon = look.icon;
  if (look.title) stored.title = look.title;
  void useStore.getState().update(item.id, { data: { ...item.data, look: stored } }, { quiet: true });
}

/** The first two characters (code points) of a typed emoji. */
export function typedEmoji(text: string): string {
  return Array.from(text.trim()).slice(0, 2).join("");
}

export function LookEditor({ item: given, title, onClose }: { item: Item; title: string; onClose: () => void }) {
  const live = useStore((s) => s.items.find((it) => it.id === given.id)) ?? given;
  const look = readLook(live);
  const icon = look.icon;
  const [tab, setTab] = useState<Tab>(icon?.kind === "emoji" ? "emoji" : icon?.kind === "image" ? "image" : "set");
  const [setSearch, setSetSearch] = useState("");
  const [emojiText, setEmojiText] = useState("");
  const [busy, setBusy] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  const glyphs = useGlyphs();
  const bg = icon?.bg ?? "none";

  const setIconPart = (next: IconPart) => save(live, { ...look, icon: next });
  const setTitle = (change: Partial<TitlePart>) =>
    save(live, { ...look, title: { ...(look.title ?? { animation: "none" }), ...change } });
  const matches = useMemo(() => ICON_SET.filter((e) => iconMatches(e, setSearch)), [setSearch]);

  const takePicture = async (dataUrl: string) => {
    const { squarePicture } = await import("../itemlook/picture");
    const value = await squarePicture(dataUrl, 128);
    setIconPart({ kind: "image", value, effect: icon?.effect ?? "none", bg });
  };
  const choosePicture = async () => {
    if (!inShell) {
      fileInput.current?.click();
      return;
    }
    const path = await chooseWallpaper("Choose a picture for this icon");
    if (!path) return;
    setBusy(true);
    try {
      await takePicture(await api.imageDataUrl(path));
    } catch (error) {
      useStore.getState().toast(errorText(error), "error");
    } finally {
      setBusy(false);
    }
  };
  const readFile = (file: File | undefined) => {
    if (!file) return;
    setBusy(true);
    const reader = new FileReader();
    reader.onload = () => {
      takePicture(String(reader.result))
        .catch((error) => useStore.getState().toast(errorText(error), "error"))
        .finally(() => setBusy(false));
    };
    reader.onerror = () => {
      setBusy(false);
      useStore.getState().toast("Couldn't read that picture.", "error");
    };
    reader.readAsDataURL(file);
  };
  const useTyped = () => {
    const value = typedEmoji(emojiText);
    if (value !== "") setIconPart({ kind: "emoji", value, effect: "none", bg });
  };

  const effects = icon ? EFFECTS.filter((e) => (e.kinds as readonly string[]).includes(icon.kind)) : [];
  const titlePart = look.title;

  return (
    <Modal
      title="Icon and title"
      lede="Give it a face you'll spot at a glance. Changes apply straight away."
      wide
      onClose={onClose}
      className="le"
      footer={
        <>
          <button type="button" className="w-button" disabled={!look.icon && !look.title} onClick={() => save(live, {})}>
            Back to plain
          </button>
          <button type="button" className="w-button primary" onClick={onClose}>Done</button>
        </>
      }
    >
      <div className="le-preview">
        <ItemIcon item={live} size={64} />
        <span className="le-preview-title">
          {titlePart ? <StyledTitle title={titlePart} text={title} /> : title}
        </span>
        <span className="le-preview-row">
          <ItemIcon item={live} size={22} />
          {titlePart ? <StyledTitle title={titlePart} text={title} /> : title}
        </span>
      </div>

      <section className="le-section" aria-label="Icon">
        <h3>Icon</h3>
        <Segmented<Tab>
          label="Icon source"
          value={tab}
          onChange={setTab}
          options={[
            { value: "set", label: "From the set" },
            { value: "emoji", label: "Emoji" },
            { value: "image", label: "A picture" },
          ]}
        />
        {tab === "set" && (
          <div className="le-pane">
            <input className="le-field" placeholder="Search the set" aria-label="Search the set" value={setSearch} onChange={(e) => setSetSearch(e.target.value)} />
            {matches.length === 0 ? <p className="le-none">Nothing matches.</p> : (
              <div className="le-grid">
                {matches.map((entry) => {
                  const Glyph = glyphs?.[entry.id];
                  const chosen = icon?.kind === "icon" && icon.value === entry.id;
                  return (
                    <button
                      key={entry.id}
                      type="button"
                      className={`le-cell${chosen ? " chosen" : ""}`}
                      title={iconWords(entry.id)}
                      aria-label={iconWords(entry.id)}
                      aria-pressed={chosen}
                      onClick={() => setIconPart({ kind: "icon", value: entry.id, effect: icon?.effect === "invert" ? "invert" : "none", bg })}
                    >
                      {Glyph && <Glyph size={20} weight="duotone" aria-hidden />}
                    </button>
                  );
                })}
              </div>
            )}
          </div>
        )}
        {tab === "emoji" && (
          <div className="le-pane">
            <form className="le-row" onSubmit={(e) => { e.preventDefault(); useTyped(); }}>
              <input className="le-field" placeholder="Or type any emoji" aria-label="Or type any emoji" value={emojiText} onChange={(e) => setEmojiText(e.target.value)} />
              <button type="submit" className="w-button" disabled={emojiText.trim() === ""}>Use it</button>
            </form>
            <div className="le-grid emoji">
              {EMOJI.map((emoji) => (
                <button
                  key={emoji}
                  type="button"
                  className={`le-cell${icon?.kind === "emoji" && icon.value === emoji ? " chosen" : ""}`}
                  onClick={() => setIconPart({ kind: "emoji", value: emoji, effect: icon?.kind === "emoji" ? icon.effect : "none", bg })}
                >
                  {emoji}
                </button>
              ))}
            </div>
          </div>
        )}
        {tab === "image" && (
          <div className="le-pane le-picture">
            {icon?.kind === "image"
              ? <img src={icon.value} width={48} height={48} alt="" className="le-picture-thumb" />
              : <span className="le-picture-thumb empty"><ImageGlyph size={24} aria-hidden /></span>}
            <div>
              <div className="le-picture-name">{icon?.kind === "image" ? "Your picture" : "Any PNG, JPEG, WebP or SVG"}</div>
              <div className="le-hint">It's cropped square and kept small inside your data.</div>
            </div>
            <button type="button" className="w-button" disabled={busy} onClick={() => void choosePicture()}>
              {icon?.kind === "image" ? "Change" : "Choose"}
            </button>
            <input ref={fileInput} type="file" accept="image/*" hidden onChange={(e) => { readFile(e.target.files?.[0]); e.target.value = ""; }} />
          </div>
        )}
        {icon && (
          <>
            <h4>Effect</h4>
            <div className="le-choices">
              {effects.map((effect) => (
                <button
                  key={effect.id}
                  type="button"
                  className={`le-choice${icon.effect === effect.id ? " chosen" : ""}`}
                  aria-pressed={icon.effect === effect.id}
                  onClick={() => setIconPart({ ...icon, effect: effect.id })}
                >
                  <IconLook icon={{ ...icon, effect: effect.id }} size={30} />
                  <span>{effect.name}</span>
                </button>
              ))}
            </div>
            <h4>Behind it</h4>
            <div className="le-choices">
              {TINTS.map((tint) => (
                <button key={tint.id} type="button" className={`le-swatch${bg === tint.id ? " chosen" : ""}`} aria-pressed={bg === tint.id} onClick={() => setIconPart({ ...icon, bg: tint.id })}>
                  <span className="le-dot" style={{ background: tint.id === "none" ? "transparent" : tint.bg } as CSSProperties} />
                  {tint.name}
                </button>
              ))}
              <label className="le-swatch">
                <input type="color" value={bg.startsWith("#") && HEX6.test(bg) ? bg : "#c0a070"} onChange={(e) => setIconPart({ ...icon, bg: e.target.value })} />
                Custom
              </label>
            </div>
          </>
        )}
      </section>

      <section className="le-section" aria-label="Title">
        <h3>Title</h3>
        <h4>Colour</h4>
        <div className="le-choices">
          {TITLE_COLOURS.map((c) => {
            const chosen = (titlePart?.color ?? "default") === c.id;
            return (
              <button key={c.id} type="button" className={`le-swatch${chosen ? " chosen" : ""}`} aria-pressed={chosen} onClick={() => setTitle({ color: c.id })}>
                <span className="le-dot" style={{ background: c.colour ?? "var(--ink)" }} />
                {c.name}
              </button>
            );
          })}
          <label className="le-swatch">
            <input type="color" value={titlePart?.color && HEX6.test(titlePart.color) ? titlePart.color : "#a24f1d"} onChange={(e) => setTitle({ color: e.target.value })} />
            Custom
          </label>
        </div>
        <h4>Face</h4>
        <div className="le-choices faces">
          <button type="button" className={`le-choice${!titlePart?.font ? " chosen" : ""}`} onClick={() => setTitle({ font: undefined })}>Same as the app</button>
          {FACES.map((face) => (
            <button
              key={face.id}
              type="button"
              className={`le-choice${titlePart?.font === face.id ? " chosen" : ""}`}
              style={{ fontFamily: face.family }}
              onPointerEnter={() => loadTitleFace(face.id)}
              onFocus={() => loadTitleFace(face.id)}
              onClick={() => setTitle({ font: face.id })}
            >
              {face.name}
            </button>
          ))}
        </div>
        <div className="le-switches">
          <label><Switch on={titlePart?.weight === "bold"} label="Bold" onChange={(on) => setTitle({ weight: on ? "bold" : undefined })} /> Bold</label>
          <label><Switch on={titlePart?.italic === true} label="Italic" onChange={(on) => setTitle({ italic: on ? true : undefined })} /> Italic</label>
        </div>
        <h4>Motion</h4>
        <div className="le-choices motions">
          {MOTIONS.map((m) => (
            <button key={m.id} type="button" className={`le-choice motion${(titlePart?.animation ?? "none") === m.id ? " chosen" : ""}`} onClick={() => setTitle({ animation: m.id })}>
              <StyledTitle title={{ ...(titlePart ?? {}), animation: m.id }} text={m.name} />
              <span className="le-hint">{m.blurb}</span>
            </button>
          ))}
        </div>
        {titlePart?.animation === "gradient" && (
          <div className="le-switches">
            <label>From <input type="color" value={titlePart.gradient?.[0] && HEX6.test(titlePart.gradient[0]) ? titlePart.gradient[0] : "#a24f1d"} onChange={(e) => setTitle({ gradient: [e.target.value, titlePart.gradient?.[1] ?? "#c48c14"] })} /></label>
            <label>To <input type="color" value={titlePart.gradient?.[1] && HEX6.test(titlePart.gradient[1]) ? titlePart.gradient[1] : "#c48c14"} onChange={(e) => setTitle({ gradient: [titlePart.gradient?.[0] ?? "#a24f1d", e.target.value] })} /></label>
          </div>
        )}
      </section>
    </Modal>
  );
}

export function LookButton({ item, title, size = 40 }: { item: Item; title: string; size?: number }) {
  const [open, setOpen] = useState(false);
  const has = readLook(item).icon !== undefined;
  return (
    <>
      <button
        type="button"
        className="le-button"
        aria-label="Change icon and title style"
        title="Change icon and title style"
        onClick={() => setOpen(true)}
      >
        {has ? <ItemIcon item={item} size={size} /> : (
          <span className="le-button-plain" style={{ width: size, height: size }}>
            <PaintBrush size={Math.round(size / 2)} aria-hidden />
          </span>
        )}
      </button>
      {open && <LookEditor item={item} title={title} onClose={() => setOpen(false)} />}
    </>
  );
}
