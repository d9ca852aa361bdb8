import mark from "./mark-small.svg";

/** Shown until the first load has finished; the whole screen drags the window. */
export function BootScreen() {
  return (
    <div className="boot-screen" data-drag-region="">
      <img src={mark} width={56} height={56} alt="Vesk" />
    </div>
  );
}
