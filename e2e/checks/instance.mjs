// Launches close together on one store: the later one hands over to the first and ends, so one
// process runs. Runs after the driven program has quit.
import { spawn } from "node:child_process";

export async function run({ check, expect, sleep, program }) {
  const env = { ...process.env };
  delete env.VESK_AUTOMATION;
  const start = () => {
    const child = spawn(program, [], { env, stdio: "ignore" });
    const ended = new Promise((resolve) => child.on("exit", (code, signal) => resolve(code ?? signal)));
    return { child, ended, running: () => child.exitCode === null && child.signalCode === null };
  };
  const stop = async (p) => {
    if (!p.running()) return;
    p.child.kill("SIGTERM");
    if ((await Promise.race([p.ended, sleep(10000).then(() => "late")])) === "late") {
      p.child.kill("SIGKILL");
      await p.ended;
    }
  };
  for (const gap of [0, 100, 300]) {
    await check(`two launches ${gap} ms apart leave one process`, async () => {
      const a = start();
      await sleep(gap);
      const b = start();
      try {
        const first = await Promise.race([a.ended, b.ended, sleep(20000).then(() => "none")]);
        // Time for a second instance that did not hand over to show itself as one.
        await sleep(3000);
        const running = [a, b].filter((p) => p.running()).length;
        expect(first !== "none", "neither launch ended within 20 s");
        expect(first === 0, `the launch that ended gave ${first}`);
        expect(running === 1, `${running} processes running`);
      } finally {
        await stop(a);
        await stop(b);
      }
    });
  }
}
