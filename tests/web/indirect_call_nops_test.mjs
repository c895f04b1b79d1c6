// The nop after every call_indirect (web/nop-after-indirect-calls.mjs): on
// small modules made here byte by byte, each padded module exactly the one
// written with those nops, valid, and computing what the original does; an
// opcode it does not know refused; and the web programs the build links
// padded.
//
//   node indirect_call_nops_test.mjs [BUILD_DIR]   (ctest gives the web build's)

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, describe, test } from 'node:test';

import { codeInstructions, padIndirectCalls } from '../../web/nop-after-indirect-calls.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const script = path.join(here, '..', '..', 'web', 'nop-after-indirect-calls.mjs');
const buildDir = process.argv[2] ? path.resolve(process.argv[2]) : null;
const scratch = fs.mkdtempSync(buildDir ? path.join(buildDir, 'tests', 'web', 'scratch-nops-') : path.join(os.tmpdir(), 'nops-'));
after(() => fs.rmSync(scratch, { recursive: true, force: true }));

// LEB128 of a u32, at least `width` bytes; of a signed BigInt.
function u32(value, width = 1) {
  const out = [];
  do {
    let b = value & 0x7f;
    value = Math.floor(value / 128);
    if (value !== 0 || out.length + 1 < width) b |= 0x80;
    out.push(b);
  } while (value !== 0 || out.length < width);
  return out;
}
function s64(value) {
  const out = [];
  for (;;) {
    const b = Number(BigInt.asUintN(7, value));
    value >>= 7n;
    if ((value === 0n && !(b & 0x40)) || (value === -1n && (b & 0x40))) return [...out, b];
    out.push(b | 0x80);
  }
}
const vec = (items) => [...u32(items.length), ...items.flat()];
const section = (id, content, width) => [id, ...u32(content.length, width), ...content];
const name = (text) => [...u32(text.length), ...new TextEncoder().encode(text)];

// Instructions, each its bytes; a call_indirect is marked.
const indirect = (type = 0, table = 0) => Object.assign([0x11, type, table], { indirect: true });
const op = {
  end: [0x0b], nop: [0x01], else: [0x05], drop: [0x1a],
  block: [0x02, 0x40], loop: [0x03, 0x40], if: [0x04, 0x40], try: [0x06, 0x40],
  catch: [0x07, 0x00], catchAll: [0x19], rethrow: (depth) => [0x09, depth], delegate: (depth) => [0x18, depth],
  i32: (n) => [0x41, ...s64(BigInt(n))], i64: (n) => [0x42, ...s64(n)],
  get: (i) => [0x20, i], set: (i) => [0x21, i],
};
const R = 0; // the i32 local the cases keep their result in
// table[1] throws the tag with its argument; table[2] does nothing.
const throwing = (value) => [op.i32(value), op.i32(1), indirect()];
const quiet = [op.i32(0), op.i32(2), indirect()];

// Types: 0 (i32) -> (), 1 () -> (i32), then ones of no use up to 2200,
// (i32) -> (i32), whose index as a block type is the bytes 0x98 0x11.
const WIDE_TYPE = 2200;
const LAST = 0x11; // the last table, element and data segment
const types = [[0x60, 1, 0x7f, 0], [0x60, 0, 1, 0x7f]];
while (types.length < WIDE_TYPE) types.push([0x60, 0, 0]);
types.push([0x60, 1, 0x7f, 1, 0x7f]);

// A module whose export "run" () -> (i32) is the given instructions, beside
// a function that throws, one that does nothing and one giving 7, a tag, a
// memory, and 18 tables, element and data segments: the last one's index is
// the byte 0x11, which a misread immediate would take for a call_indirect
// (so would any 0x11 in the cases below). `nops` writes the nop after each
// call_indirect as the script should; `width` is that of the code section's
// and its bodies' sizes. The offsets: where each of run's instructions is in
// the module; added: the nops written.
function module(instructions, { nops = false, width = 1 } = {}) {
  const flat = [];
  let added = 0;
  for (const [i, instruction] of instructions.entries()) {
    flat.push(instruction);
    if (nops && instruction.indirect && instructions[i + 1]?.[0] !== 0x01) {
      flat.push(op.nop);
      added++;
    }
  }
  const locals = [3, 2, 0x7f, 1, 0x7e, 1, 0x7c];
  const bodies = [
    [0, ...op.get(0), 0x08, 0x00, 0x0b],      // throw the tag with its argument
    [0, 0x0b],                                // do nothing
    [0, ...op.i32(7), 0x0b],                  // 7
    [...locals, ...flat.flat(), 0x0b],        // run
  ];
  const codeContent = vec(bodies.map((b) => [...u32(b.length, width), ...b]));
  const before = [
    0x00, 0x61, 0x73, 0x6d, 1, 0, 0, 0,
    ...section(1, vec(types)),
    ...section(3, vec([[0], [0], [1], [1]])),
    ...section(4, vec([[0x70, 0, 4], ...Array(LAST).fill([0x70, 0, 2])])),
    ...section(5, vec([[0, 1]])),
    ...section(13, vec([[0, 0]])),
    ...section(7, vec([[...name('run'), 0, 3]])),
    // table 0 from 1: throw, nothing, 7; table 1: nothing, throw; then
    // passive segments of the one that does nothing.
    ...section(9, vec([[0, 0x41, 1, 0x0b, ...vec([[0], [1], [2]])], [2, 1, 0x41, 0, 0x0b, 0, ...vec([[1], [0]])],
      ...Array(LAST - 1).fill([1, 0, ...vec([[1]])])])),
    ...section(12, [LAST + 1]),
  ];
  const codeStart = before.length + 1 + u32(codeContent.length, width).length;
  const runStart = codeStart + codeContent.length - bodies[3].length + locals.length;
  const offsets = [];
  let at = runStart;
  for (const instruction of flat) { offsets.push(at); at += instruction.length; }
  const bytes = Uint8Array.from([
    ...before,
    ...section(10, codeContent, width),
    ...section(11, vec([...Array(LAST).fill([1, 0]), [1, ...vec([0x11, 0x11, 0x68, 0x69])]])),
    ...section(0, [...name('note'), 0x11, 0x11]),
  ]);
  return { bytes, offsets, added };
}

const run = (bytes) => {
  const { exports } = new WebAssembly.Instance(new WebAssembly.Module(bytes));
  try { return exports.run(); } catch (error) { return `threw ${error.constructor.name}`; }
};
const f64Bytes = (bytes) => [0x44, ...bytes];

const cases = [
  { name: 'at the end of a try body, caught', want: 7,
    code: [op.try, ...throwing(7), op.catch, op.set(R), op.end, op.get(R)] },
  { name: 'the whole try body, caught by catch_all', want: 5,
    code: [op.try, ...throwing(7), op.catchAll, op.i32(5), op.set(R), op.end, op.get(R)] },
  { name: 'in blocks nested in a try with catch and catch_all', want: 8,
    code: [op.try, op.block, op.block, ...throwing(8), op.end, op.end, op.catch, op.set(R), op.catchAll, op.end, op.get(R)] },
  { name: 'in a try delegating to the outer one', want: 9,
    code: [op.try, op.try, ...throwing(9), op.delegate(0), op.catch, op.set(R), op.end, op.get(R)] },
  { name: 'in a try delegating 17 blocks out', want: 12,
    code: [op.try, ...Array(17).fill(op.block), op.try, ...throwing(12), op.delegate(17), ...Array(17).fill(op.end),
      op.catch, op.set(R), op.end, op.get(R)] },
  { name: 'rethrown from catch_all to an outer catch', want: 10,
    code: [op.try, op.try, ...throwing(10), op.catchAll, op.rethrow(0), op.end, op.catch, op.set(R), op.end, op.get(R)] },
  { name: 'two in a row, one already followed by a nop', want: 42,
    code: [...quiet, op.nop, ...quiet, ...quiet, op.i32(42)] },
  { name: 'in if, else and loop, and the last before the function\'s end', want: 3,
    code: [op.i32(1), op.if, ...quiet, op.else, ...quiet, op.end, op.loop, ...quiet, op.end, op.i32(3), ...quiet] },
  // 17 labels to the 18th block out: the count and each label the byte 0x11.
  { name: 'after a br_table of 17 labels', want: 11,
    code: [...Array(18).fill(op.block), op.get(R), [0x0e, ...vec(Array(17).fill([17])), 17], ...Array(18).fill(op.end),
      ...quiet, op.i32(11)] },
  // The offset 2193 is the bytes 0x91 0x11.
  { name: 'after a store and a load at offset 2193', want: 0x11223344,
    code: [op.i32(0), op.i32(0x11223344), [0x36, 2, 0x91, 0x11], ...quiet, op.i32(0), [0x28, 2, 0x91, 0x11]] },
  { name: 'after an i64.const of ten bytes and f32 and f64 constants of 0x11 bytes', want: 1,
    code: [[0x42, ...Array(9).fill(0x91), 0x7f], ...quiet, [0x42, ...Array(9).fill(0x91), 0x7f], [0x51],
      f64Bytes(Array(8).fill(0x11)), ...quiet, [0xbd], op.i64(0x1111111111111111n), [0x51], [0x71],
      [0x43, 0x11, 0x11, 0x11, 0x11], ...quiet, [0xbc], op.i32(0x11111111), [0x46], [0x71],
      op.i32(0), op.i32(2), [0x43, 0, 0, 0, 0], op.drop, indirect()] },
  { name: 'after bulk memory and a saturating truncation', want: 0x11 + 0x11 + 2,
    code: [op.i32(0), op.i32(0x11), op.i32(16), [0xfc, 11, 0],           // memory.fill
      op.i32(32), op.i32(0), op.i32(16), [0xfc, 10, 0, 0],                // memory.copy
      op.i32(48), op.i32(0), op.i32(2), [0xfc, 8, LAST, 0], [0xfc, 9, LAST], // memory.init, data.drop
      ...quiet, op.i32(40), [0x2d, 0, 0], op.i32(48), [0x2d, 0, 0], [0x6a],
      f64Bytes([0, 0, 0, 0, 0, 0, 0x04, 0x40]), [0xfc, 2], [0x6a], ...quiet] }, // i32.trunc_sat_f64_s 2.5
  // The last table: its size (2) plus its size before growing by one, then
  // filled, copied into, and given at 0 the function that does nothing,
  // which a call_indirect through it then calls.
  { name: 'after the table operations, through the last table', want: 2 + 2,
    code: [[0xfc, 16, LAST], [0xd0, 0x70], op.i32(1), [0xfc, 15, LAST], [0x6a],
      op.i32(1), [0xd0, 0x70], op.i32(2), [0xfc, 17, LAST],
      op.i32(0), op.i32(1), op.i32(2), [0xfc, 14, LAST, LAST],
      op.i32(0), op.i32(0), op.i32(1), [0xfc, 12, LAST, LAST], [0xfc, 13, LAST],
      op.i32(LAST), op.i32(0), indirect(0, LAST)] },
  { name: 'after table.set and table.get, ref.func, ref.null, and select with a type', want: 4,
    code: [op.i32(0), [0xd2, 1], [0x26, 0], op.i32(0), [0x25, 0], [0xd1], op.drop, [0xd0, 0x70], [0xd1], op.drop,
      op.i32(0), op.i32(0), indirect(), op.i32(4), op.i32(5), op.i32(1), [0x1c, 1, 0x7f]] },
  // The block's type index is the bytes 0x98 0x11; table 1 holds the throwing function at 1.
  { name: 'through table 1 in a block of a two-byte type index', want: 6,
    code: [op.try, op.i32(6), [0x02, ...s64(BigInt(WIDE_TYPE))], op.i32(1), indirect(0, 1), op.i32(0), op.end, op.set(R),
      op.catch, op.set(R), op.end, op.get(R)] },
  { name: 'beside sign extension; return_call_indirect gets none', want: 7,
    code: [op.i32(0x80), [0xc0], op.set(R), ...quiet, op.i32(3), [0x13, 1, 0]] },
  { name: 'none: the module unchanged', want: 2,
    code: [op.i32(1), op.i32(1), [0x6a]] },
  // Locals (7 bytes), nops, a call_indirect (7), i32.const 1 and end: 127 bytes.
  { name: 'one more byte in a body of 127, whose size then takes two', want: 1,
    code: [...Array(127 - 7 - 7 - 2 - 1).fill(op.nop), ...quiet, op.i32(1)] },
];

describe('a nop after every call_indirect', () => {
  for (const width of [1, 5]) {
    for (const { name: caseName, want, code } of cases) {
      test(`${caseName}${width > 1 ? ', sizes of 5 bytes' : ''}`, () => {
        const input = module(code, { width }).bytes;
        const { bytes: expected, added: nops } = module(code, { width, nops: true });
        assert.ok(WebAssembly.validate(input), 'the case itself is valid');
        const { bytes: output, added } = padIndirectCalls(input);
        assert.deepEqual(Buffer.from(output), Buffer.from(expected), 'the module written with the nops');
        assert.equal(added, nops);
        assert.ok(WebAssembly.validate(output));
        assert.equal(run(input), want);
        assert.equal(run(output), want);
        assert.deepEqual(Buffer.from(padIndirectCalls(output).bytes), Buffer.from(output), 'a second run adds none');
      });
    }
  }
});

describe('what it cannot read is refused', () => {
  const unknown = [
    { name: 'SIMD', code: [[0xfd, 0x0c, ...Array(16).fill(0)], op.drop], message: 'unknown opcode 0xfd' },
    { name: 'atomics', code: [[0xfe, 0x03, 0x00]], message: 'unknown opcode 0xfe' },
    { name: 'try_table', code: [[0x1f, 0x40, 0x00], op.end], message: 'unknown opcode 0x1f' },
    { name: 'throw_ref', code: [[0x0a]], message: 'unknown opcode 0x0a' },
    { name: 'call_ref', code: [[0x14, 0]], message: 'unknown opcode 0x14' },
    { name: 'a 0xFC operation past the table ones', code: [[0xfc, 18, 0]], message: 'unknown opcode 0xfc 18' },
    { name: 'an opcode of no proposal', code: [[0xc5]], message: 'unknown opcode 0xc5' },
  ];
  for (const { name: caseName, code, message } of unknown) {
    test(caseName, () => {
      // After a call_indirect, so that nothing is written before the stop.
      const { bytes, offsets } = module([...quiet, ...code, op.i32(0)]);
      assert.throws(() => padIndirectCalls(bytes), { message: `${message} at offset ${offsets[quiet.length]}` });
    });
  }

  // Immediates past the body's end, and a closing end taken as one.
  const broken = [
    { name: 'an f64.const cut short by the body\'s end', code: [[0x44, 0, 0]], message: /^unexpected end at offset \d+$/ },
    { name: 'a body whose end is an i32.const\'s last byte', code: [[0x41, 0x80]], message: /^function code at offset \d+ does not close with end$/ },
  ];
  for (const { name: caseName, code, message } of broken) {
    test(caseName, () => assert.throws(() => padIndirectCalls(module(code).bytes), { message }));
  }

  test('the command: status 1 with the opcode and offset, the file untouched', () => {
    const { bytes, offsets } = module([...quiet, [0xfd, 0x0f], op.drop, op.i32(0)]);
    const file = path.join(scratch, 'simd.wasm');
    fs.writeFileSync(file, bytes);
    const result = spawnSync(process.execPath, [script, file], { encoding: 'utf8' });
    assert.equal(result.status, 1);
    assert.match(result.stderr, new RegExp(`unknown opcode 0xfd at offset ${offsets[quiet.length]}`));
    assert.deepEqual(fs.readFileSync(file), Buffer.from(bytes));
  });

  test('the command: in place, or to another file', () => {
    const { bytes } = module([op.try, ...throwing(7), op.catch, op.end, ...quiet, op.i32(1)]);
    const expected = Buffer.from(module([op.try, ...throwing(7), op.catch, op.end, ...quiet, op.i32(1)], { nops: true }).bytes);
    const file = path.join(scratch, 'program.wasm');
    const other = path.join(scratch, 'padded.wasm');
    fs.writeFileSync(file, bytes);
    assert.equal(spawnSync(process.execPath, [script, file, other]).status, 0);
    assert.deepEqual(fs.readFileSync(file), Buffer.from(bytes));
    assert.deepEqual(fs.readFileSync(other), expected);
    assert.equal(spawnSync(process.execPath, [script, file]).status, 0);
    assert.deepEqual(fs.readFileSync(file), expected);
  });
});

// The programs the page starts, as the build links them.
describe('the web programs the build links', { skip: buildDir ? false : 'no build folder given' }, () => {
  for (const program of ['page/sweethearometer.wasm', 'tests/web/error_program.wasm']) {
    test(program, () => {
      const bytes = fs.readFileSync(path.join(buildDir, program));
      let calls = 0;
      for (const body of codeInstructions(bytes)) {
        for (const [i, [opcode, offset]] of body.entries()) {
          if (opcode !== 0x11) continue;
          calls++;
          assert.equal(body[i + 1][0], 0x01, `no nop after the call_indirect at offset ${offset}`);
        }
      }
      assert.ok(calls > 0, 'a program of no call_indirect: not the one built');
    });
  }
});
