// Desktop commands: the preview can start nothing, so it logs and answers as a stub.
import type { DetectedTools, GitInfo, PathInfo } from "../wire/records";
import { baseName } from "../format/paths";
import { type Args, type Handler, text } from "./handler";
import { previewPlatform, samplePaths } from "./platform";
import { sampleProjectFolders } from "./sample";

function logged(command: string): Handler {
  return (_st, args: Args) => {
    console.info(`[mock] ${command}`, args);
    return null;
  };
}

function sampleFolders(): string[] {
  const p = samplePaths();
  return [p.home, p.code, p.join(p.home, "Downloads"), ...sampleProjectFolders()];
}

function isSampleProject(path: string): boolean {
  return sampleProjectFolders().includes(path.trim());
}

export const desktopCommands: Record<string, Handler> = {
  launch_terminal: logged("launch_terminal"),
  launch_claude: logged("launch_claude"),
  launch_codex: logged("launch_codex"),
  launch_editor: logged("launch_editor"),
  reveal_path: logged("reveal_path"),
  open_url: logged("open_url"),
  open_path: logged("open_path"),

  clipboard_write(_st, args) {
    navigator.clipboard?.writeText(text(args, "text")).catch(() => {});
    return null;
  },

  path_info(st, args): PathInfo {
    const path = text(args, "path").trim();
    const isDir = sampleFolders().includes(path);
    const isFile = path in st.data.files;
    return {
      exists: isDir || isFile,
      isDir,
      name: baseName(path) || path,
      gitBranch: isSampleProject(path) ? "main" : null,
    };
  },

  git_info(_st, args): GitInfo | null {
    const path = text(args, "path").trim();
    if (!isSampleProject(path)) return null;
    const i = sampleProjectFolders().indexOf(path);
    return {
      branch: "main",
      dirty: i === 0 ? 3 : 0,
      ahead: i === 0 ? 1 : 0,
      behind: 0,
      lastCommit: { hashShort: ["3f9c2ab", "a17e0d4", "9be41c7"][i], subject: "Tidy the release notes", whenMs: Date.now() - (i + 1) * 5_400_000 },
      remoteUrl: `git@example.com:sam/${baseName(path)}.git`,
    };
  },

  detect_tools(): DetectedTools {
    const platform = previewPlatform();
    const p = samplePaths(platform);
    if (platform === "windows") {
      return {
        platform, terminal: "wt", windowsTerminal: true, pwsh: true,
        editor: p.join(p.home, "AppData", "Local", "Programs", "Microsoft VS Code", "Code.exe"),
        claude: p.join(p.home, ".local", "bin", "claude.exe"),
        codex: p.join(p.home, "AppData", "Roaming", "npm", "codex.cmd"),
        git: "C:\\Program Files\\Git\\cmd\\git.exe",
        terminals: [],
      };
    }
    return {
      platform, terminal: "gnome-terminal", windowsTerminal: false, pwsh: false,
      editor: "/usr/bin/code", claude: p.join(p.home, ".local", "bin", "claude"),
      codex: "/usr/local/bin/codex", git: "/usr/bin/git",
      terminals: ["gnome-terminal", "xterm"],
    };
  },

  favicon_get: () => null,

  read_text_file(st, args) {
    const path = text(args, "path");
    if (!(path in st.data.files)) throw `${path} doesn't exist.`;
    return st.data.files[path];
  },

  write_text_file(st, args) {
    st.data.files[text(args, "path")] = text(args, "content");
    st.save();
    return null;
  },

  wallpaper_import: (_st, args) => text(args, "path"),

  image_data_url: () => {
    throw "Wallpapers need the desktop app.";
  },
};
