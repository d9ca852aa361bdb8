// A web address's site icon, fetched once it nears the visible area.
//
// Props: address, size (24), fallback? (shown while there is no icon, or when it fails to draw).
import { type ReactNode, useEffect, useRef, useState } from "react";
import { api } from "../bridge/api";
import { cachedSiteIcon } from "../bridge/siteIcons";
import "./itemlook.css";

const NEAR_PX = 120;

export function SiteIcon({ address, size = 24, fallback }: { address: string; size?: number; fallback?: ReactNode }) {
  const box = useRef<HTMLSpanElement>(null);
  const [near, setNear] = useState(false);
  const [src, setSrc] = useState<string | null>(null);
  const [broken, setBroken] = useState(false);

  useEffect(() => {
    const el = box.current;
    if (!el || typeof IntersectionObserver === "undefined") {
      setNear(true);
      return;
    }
    const watch = new IntersectionObserver((seen) => {
      if (seen.some((e) => e.isIntersecting)) {
        setNear(true);
        watch.disconnect();
      }
    }, { rootMargin: `${NEAR_PX}px` });
    watch.observe(el);
    return () => watch.disconnect();
  }, []);

  useEffect(() => {
    if (!near) return;
    let live = true;
    setSrc(null);
    setBroken(false);
    void cachedSiteIcon(address, api.favicon).then((icon) => { if (live) setSrc(icon); });
    return () => { live = false; };
  }, [near, address]);

  return (
    <span ref={box} className="w-site-icon" style={{ width: size, height: size }}>
      {src && !broken
        ? <img src={src} width={size} height={size} alt="" draggable={false} onError={() => setBroken(true)} />
        : fallback}
    </span>
  );
}
