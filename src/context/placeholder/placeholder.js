// Stands in for the front end until ui/dist exists: shows the window and asks for app_info.
const ipc = window.__VESK_IPC__;
const line = document.getElementById("app-info");
if (!ipc) {
  line.textContent = "This page only works inside Vesk.";
} else {
  ipc
    .invoke("app_info", {})
    .then((info) => {
      line.textContent = `Vesk ${info.version} on ${info.platform}.`;
      line.dataset.version = String(info.version);
    })
    .catch((error) => {
      line.textContent = `app_info failed: ${error}`;
    })
    .finally(() => ipc.op("window_show").catch(() => {}));
}
