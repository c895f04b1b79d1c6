// The browsers' processes as the harness starts and ends them. Each program
// is started through a link of that name in the harness's scratch folder, so
// its command line names that folder: the sweep in endAllNaming() and the
// check that no test left a process running (tests/no_process_left.sh) both
// find it by that path, whatever started it.

import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

// A link to `program` in `folder`, found on PATH when it is a bare name.
export function linkInto(folder, program) {
  const target = program.includes('/') ? program : findOnPath(program);
  const link = path.join(folder, path.basename(target));
  fs.symlinkSync(target, link);
  return link;
}

export function findOnPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir || '.', name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch { /* not here */ }
  }
  throw new Error(`${name} is not installed (not found on PATH)`);
}

// Starts `program` with its output kept for error messages; `extraFds` more
// pipes after stderr (a display number arrives on fd 3, say).
export function start(program, args, { env, extraFds = 0 } = {}) {
  const child = spawn(program, args, {
    env, stdio: ['ignore', 'pipe', 'pipe', ...Array(extraFds).fill('pipe')],
  });
  let output = '';
  const keep = (data) => { output = (output + data).slice(-4000); };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  child.exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
  child.once('error', (error) => keep(`\n${error.message}`));
  child.output = () => output;
  return child;
}

// Ends `child` (SIGTERM, then SIGKILL if it lingers) and waits for it.
export async function end(child, graceMs = 3000) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), graceMs);
  await child.exited;
  clearTimeout(timer);
}

// The process ids whose command line names `folder`.
function naming(folder) {
  let listing = '';
  try {
    listing = execFileSync('ps', ['-A', '-o', 'pid=', '-o', 'args='], { encoding: 'utf8' });
  } catch {
    return [];
  }
  return listing.split('\n')
    .map((line) => line.match(/^\s*(\d+)\s+(.*)$/))
    .filter((m) => m && Number(m[1]) !== process.pid && m[2].includes(folder + path.sep))
    .map((m) => Number(m[1]));
}

// Kills every process whose command line names `folder` (what its links
// started, and whatever those started with the folder in their arguments).
export function endAllNaming(folder) {
  for (const pid of naming(folder)) {
    try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
  }
}
