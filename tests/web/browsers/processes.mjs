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

// Every process as { pid, ppid, args }, less this one.
function processTable() {
  let listing = '';
  try {
    listing = execFileSync('ps', ['-A', '-o', 'pid=', '-o', 'ppid=', '-o', 'args='], { encoding: 'utf8' });
  } catch {
    return [];
  }
  return listing.split('\n')
    .map((line) => line.match(/^\s*(\d+)\s+(\d+)\s+(.*)$/))
    .filter((m) => m && Number(m[1]) !== process.pid)
    .map((m) => ({ pid: Number(m[1]), ppid: Number(m[2]), args: m[3] }));
}

// The processes whose command line names `folder`, and all they started
// (a browser's content processes name no folder, but are its children).
export function familyNaming(folder) {
  const table = processTable();
  const family = new Set(table.filter((p) => p.args.includes(folder + path.sep)).map((p) => p.pid));
  for (let grew = true; grew;) {
    grew = false;
    for (const p of table) {
      if (family.has(p.ppid) && !family.has(p.pid)) {
        family.add(p.pid);
        grew = true;
      }
    }
  }
  return [...family];
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

const signal = (pids, name) => {
  for (const pid of pids) {
    try { process.kill(pid, name); } catch { /* already gone */ }
  }
};

// Waits until each of `pids` has ended, killing those left after `graceMs`.
export async function awaitEnd(pids, graceMs = 5000) {
  const start = Date.now();
  let left = pids.filter(alive);
  while (left.length > 0 && Date.now() - start < graceMs) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    left = left.filter(alive);
  }
  signal(left, 'SIGKILL');
}

// Ends every process of familyNaming(folder): asked to end first, so a
// display removes its lock file, then killed if still there after a few
// seconds. Synchronous, for a process's exit too.
export function endAllNaming(folder, graceMs = 3000) {
  let left = familyNaming(folder);
  if (left.length === 0) return;
  signal(left, 'SIGTERM');
  const pause = new Int32Array(new SharedArrayBuffer(4));
  for (const start = Date.now(); left.length > 0 && Date.now() - start < graceMs;) {
    Atomics.wait(pause, 0, 0, 50);
    left = left.filter(alive);
  }
  signal(left, 'SIGKILL');
}
