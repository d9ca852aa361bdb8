// The folder's repository at a glance, asked again while the page is in view.
import { useCallback, useEffect, useRef, useState } from "react";
import { ArrowClockwise, ArrowDown, ArrowUp, GitBranch, GitCommit } from "@phosphor-icons/react";
import { relativeTime } from "../../format/time";
import { api } from "../../bridge/api";
import type { GitInfo } from "../../wire/records";
import { useStore } from "../../store/store";
import { branchChip, changesChip, shortRemote, upstreamChip } from "./projectModel";

export const GIT_POLL_MS = 30_000;

export function GitStrip({ path }: { path: string }) {
  const [git, setGit] = useState<GitInfo | null | undefined>(undefined);
  const [failed, setFailed] = useState(false);
  const live = useRef(true);

  const read = useCallback(() => {
    api.gitInfo(path).then(
      (g) => {
        if (!live.current) return;
        setGit(g);
        setFailed(g === null);
      },
      () => {
        if (!live.current) return;
        setGit(null);
        setFailed(true);
      },
    );
  }, [path]);

  useEffect(() => {
    live.current = true;
    setGit(undefined);
    setFailed(false);
    read();
    const timer = setInterval(() => {
      if (document.visibilityState === "visible") read();
    }, GIT_POLL_MS);
    const onVisible = () => {
      if (document.visibilityState === "visible") read();
    };
    window.addEventListener("focus", read);
    document.addEventListener("visibilitychange", onVisible);
    return () => {
      live.current = false;
      clearInterval(timer);
      window.removeEventListener("focus", read);
      document.removeEventListener("visibilitychange", onVisible);
    };
  }, [read]);

  const refresh = (
    <button type="button" className="w-icon-button small" aria-label="Refresh repo" title="Refresh repo" onClick={read}>
      <ArrowClockwise size={14} />
    </button>
  );
  if (git === undefined) return <div className="p-git" aria-label="Repository"><span className="p-git-muted">Reading the repo…</span></div>;
  if (failed || !git) return <div className="p-git" aria-label="Repository"><span className="p-git-muted">Not a git repo</span>{refresh}</div>;

  const branch = branchChip(git);
  const changes = changesChip(git);
  const upstream = upstreamChip(git);
  const commit = git.lastCommit;
  return (
    <div className="p-git" aria-label="Repository">
      <span className="p-git-chip branch" title={branch.tip}><GitBranch size={13} aria-hidden /> {branch.text}</span>
      {changes && <span className={`p-git-chip ${git.dirty ? "dirty" : "clean"}`} title={changes.tip}>{changes.text}</span>}
      {upstream && ("sync" in upstream
        ? <span className="p-git-chip" title={upstream.tip}>in sync</span>
        : (
          <span className="p-git-chip" title={upstream.tip}>
            <ArrowUp size={12} aria-hidden />{upstream.ahead} <ArrowDown size={12} aria-hidden />{upstream.behind}
          </span>
        ))}
      {commit && (
        <button
          type="button"
          className="p-git-commit"
          title="Copy the short hash"
          onClick={() => void useStore.getState().runWithToast(() => api.copy(commit.hashShort), `Copied ${commit.hashShort}`)}
        >
          <GitCommit size={13} aria-hidden /> <code>{commit.hashShort}</code>
          <span className="p-git-subject">{commit.subject || "(no subject)"}</span>
          {commit.whenMs ? <span className="p-git-muted">{relativeTime(commit.whenMs)}</span> : null}
        </button>
      )}
      {git.remoteUrl && <span className="p-git-remote" title={git.remoteUrl}>{shortRemote(git.remoteUrl)}</span>}
      {refresh}
    </div>
  );
}
