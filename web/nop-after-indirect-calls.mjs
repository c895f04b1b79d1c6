// Puts a nop right after every call_indirect in a WebAssembly module.
//
// WebKit's in-place interpreter, the tier a module first runs in, looks for
// the handler of an exception from a call_indirect at the position past the
// call: when the call ends a try body (only block ends between it and the
// catch), the exception is not caught there but by an outer handler, or not
// at all. With a nop after the call that position is still inside the try.
// Other engines, and direct calls, are not affected; a nop does nothing.
//
// Every instruction's immediates are decoded to find where instructions
// begin; an opcode this does not know stops it (exit status 1) rather than
// guess. Only function bodies with a call_indirect are rewritten, with their
// size and the code section's; every other byte stays as it was. A
// call_indirect already followed by a nop gets none more, so a second run
// changes nothing.
//
//   node nop-after-indirect-calls.mjs INPUT.wasm [OUTPUT.wasm]   (default: in place)

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const CODE_SECTION = 10;
const CUSTOM_SECTION = 0;
const NOP = 0x01;
const CALL_INDIRECT = 0x11;

export class WasmFormatError extends Error {}

// A reader over the module's bytes; offsets are the module's own, for messages.
class Reader {
  constructor(bytes, start = 0, end = bytes.length) {
    this.bytes = bytes;
    this.offset = start;
    this.end = end;
  }

  byte() {
    if (this.offset >= this.end) throw new WasmFormatError(`unexpected end at offset ${this.offset}`);
    return this.bytes[this.offset++];
  }

  bytesOf(count) {
    if (this.end - this.offset < count) throw new WasmFormatError(`unexpected end at offset ${this.offset}`);
    this.offset += count;
  }

  // An unsigned LEB128 of at most 32 bits.
  u32() {
    let value = 0;
    for (let shift = 0; shift < 35; shift += 7) {
      const b = this.byte();
      value += (b & 0x7f) * 2 ** shift;
      if ((b & 0x80) === 0) {
        if (value > 0xffffffff) throw new WasmFormatError(`u32 out of range before offset ${this.offset}`);
        return value;
      }
    }
    throw new WasmFormatError(`u32 longer than 5 bytes before offset ${this.offset}`);
  }

  // A LEB128 (signed or not) of at most `bits` bits, skipped.
  skipLeb(bits) {
    const start = this.offset;
    const most = Math.ceil(bits / 7);
    for (let i = 0; i < most; i++) if ((this.byte() & 0x80) === 0) return;
    throw new WasmFormatError(`LEB128 longer than ${most} bytes at offset ${start}`);
  }
}

// A u32 as LEB128 of at least `width` bytes: a size keeps the width it had
// (a linker may pad one to 5 bytes) unless it no longer fits.
function u32Bytes(value, width = 1) {
  const out = [];
  do {
    let b = value & 0x7f;
    value = Math.floor(value / 128);
    if (value !== 0 || out.length + 1 < width) b |= 0x80;
    out.push(b);
  } while (value !== 0 || out.length < width);
  return out;
}

const hex = (n) => `0x${n.toString(16).padStart(2, '0')}`;

// Immediates by opcode, each a list of what follows the opcode.
const immediates = new Map();
const define = (codes, kinds) => { for (const code of codes) immediates.set(code, kinds); };
const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);
define([0x00, 0x01, 0x05, 0x0b, 0x0f, 0x19, 0x1a, 0x1b, 0xd1], []);
define([0x02, 0x03, 0x04, 0x06], ['blocktype']);            // block loop if try
define([0x07, 0x08, 0x09, 0x18], ['u32']);                  // catch throw rethrow delegate
define([0x0c, 0x0d], ['u32']);                              // br br_if
define([0x0e], ['labels', 'u32']);                          // br_table
define([0x10, 0x12], ['u32']);                              // call return_call
define([0x11, 0x13], ['u32', 'u32']);                       // call_indirect return_call_indirect
define([0x1c], ['valtypes']);                               // select t*
define(range(0x20, 0x26), ['u32']);                         // locals, globals, table.get/set
define(range(0x28, 0x3e), ['memarg']);                      // loads and stores
define([0x3f, 0x40], ['u32']);                              // memory.size memory.grow
define([0x41], ['s32']);
define([0x42], ['s64']);
define([0x43], ['f32']);
define([0x44], ['f64']);
define(range(0x45, 0xc4), []);                              // numeric, sign extension
define([0xd0], ['heaptype']);                               // ref.null
define([0xd2], ['u32']);                                    // ref.func

// 0xFC-prefixed, by sub-opcode: saturating truncation, bulk memory, tables.
const prefixedFC = new Map();
const defineFC = (codes, kinds) => { for (const code of codes) prefixedFC.set(code, kinds); };
defineFC(range(0, 7), []);
defineFC([8], ['u32', 'u32']);                              // memory.init data memory
defineFC([9], ['u32']);                                     // data.drop
defineFC([10], ['u32', 'u32']);                             // memory.copy
defineFC([11], ['u32']);                                    // memory.fill
defineFC([12], ['u32', 'u32']);                             // table.init elem table
defineFC([13], ['u32']);                                    // elem.drop
defineFC([14], ['u32', 'u32']);                             // table.copy
defineFC([15, 16, 17], ['u32']);                            // table.grow table.size table.fill

const VALUE_TYPES = new Set([0x7f, 0x7e, 0x7d, 0x7c, 0x7b, 0x70, 0x6f]);

function valueType(reader) {
  const at = reader.offset;
  const type = reader.byte();
  if (!VALUE_TYPES.has(type)) throw new WasmFormatError(`unknown value type ${hex(type)} at offset ${at}`);
}

function skipImmediate(reader, kind) {
  switch (kind) {
    case 'u32': reader.u32(); break;
    case 's32': reader.skipLeb(32); break;
    case 's64': reader.skipLeb(64); break;
    case 'f32': reader.bytesOf(4); break;
    case 'f64': reader.bytesOf(8); break;
    // 0x40 (none), a value type, or a type index: all one signed LEB128.
    case 'blocktype': reader.skipLeb(33); break;
    case 'heaptype': reader.skipLeb(33); break;
    case 'labels': for (let n = reader.u32(); n > 0; n--) reader.u32(); break;
    case 'valtypes': for (let n = reader.u32(); n > 0; n--) valueType(reader); break;
    // Alignment (bit 6: a memory index follows), then the offset (64-bit with memory64).
    case 'memarg': {
      const align = reader.u32();
      if (align & 0x40) reader.u32();
      reader.skipLeb(64);
      break;
    }
    default: throw new Error(`no decoder for ${kind}`);
  }
}

// The instructions of one function's code, from `start` to `end` (the
// function's own size), as [opcode, offset, length] each.
export function* instructions(bytes, start, end) {
  const reader = new Reader(bytes, start, end);
  while (reader.offset < end) {
    const at = reader.offset;
    const opcode = reader.byte();
    let kinds = immediates.get(opcode);
    if (opcode === 0xfc) {
      const sub = reader.u32();
      kinds = prefixedFC.get(sub);
      if (!kinds) throw new WasmFormatError(`unknown opcode 0xfc ${sub} at offset ${at}`);
    } else if (!kinds) {
      throw new WasmFormatError(`unknown opcode ${hex(opcode)} at offset ${at}`);
    }
    for (const kind of kinds) skipImmediate(reader, kind);
    yield [opcode, at, reader.offset - at];
  }
}

// Where one function body's code begins, past its local declarations.
function codeStart(bytes, start, end) {
  const reader = new Reader(bytes, start, end);
  for (let groups = reader.u32(); groups > 0; groups--) {
    reader.u32();
    valueType(reader);
  }
  return reader.offset;
}

// The module's sections as { id, start (of its contents), end, headerStart }.
export function sections(bytes) {
  if (bytes.length < 8 || bytes[0] !== 0x00 || bytes[1] !== 0x61 || bytes[2] !== 0x73 || bytes[3] !== 0x6d) {
    throw new WasmFormatError('not a WebAssembly module');
  }
  if (bytes[4] !== 1 || bytes[5] !== 0 || bytes[6] !== 0 || bytes[7] !== 0) {
    throw new WasmFormatError('not a version 1 WebAssembly module');
  }
  const found = [];
  const reader = new Reader(bytes, 8);
  while (reader.offset < bytes.length) {
    const headerStart = reader.offset;
    const id = reader.byte();
    const size = reader.u32();
    const start = reader.offset;
    reader.bytesOf(size);
    found.push({ id, headerStart, start, end: start + size });
  }
  return found;
}

// A custom section's name.
function customName(bytes, section) {
  const reader = new Reader(bytes, section.start, section.end);
  const length = reader.u32();
  const from = reader.offset;
  reader.bytesOf(length);
  return new TextDecoder().decode(bytes.subarray(from, from + length));
}

// Every function body of a code section, as { headerStart, start, end }.
export function functionBodies(bytes, code) {
  const reader = new Reader(bytes, code.start, code.end);
  const bodies = [];
  for (let count = reader.u32(); count > 0; count--) {
    const headerStart = reader.offset;
    const size = reader.u32();
    const start = reader.offset;
    reader.bytesOf(size);
    bodies.push({ headerStart, start, end: start + size });
  }
  if (reader.offset !== code.end) throw new WasmFormatError(`code section has bytes past its last function at offset ${reader.offset}`);
  return bodies;
}

// One body (its size excluded) with a nop after each call_indirect not
// already followed by one, and how many; null when it needs none.
function padBody(bytes, body) {
  let last = -1;
  let pending = -1;
  const insertAt = [];
  for (const [opcode, at, length] of instructions(bytes, codeStart(bytes, body.start, body.end), body.end)) {
    if (pending >= 0 && opcode !== NOP) insertAt.push(pending);
    pending = opcode === CALL_INDIRECT ? at + length : -1;
    last = opcode;
  }
  if (last !== 0x0b) throw new WasmFormatError(`function code at offset ${body.start} does not close with end`);
  if (insertAt.length === 0) return null;
  const parts = [];
  let copied = body.start;
  for (const at of insertAt) {
    parts.push(bytes.subarray(copied, at), Uint8Array.of(NOP));
    copied = at;
  }
  parts.push(bytes.subarray(copied, body.end));
  return { content: concat(parts), nops: insertAt.length };
}

function concat(parts) {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

// Every function's instructions, as [opcode, offset, length] each.
export function codeInstructions(bytes) {
  const code = sections(bytes).find((s) => s.id === CODE_SECTION);
  if (!code) return [];
  return functionBodies(bytes, code).map((body) => [...instructions(bytes, codeStart(bytes, body.start, body.end), body.end)]);
}

// Stops at what this cannot rewrite soundly; warns of what goes stale.
function checkCustomSections(bytes, all) {
  const warnings = [];
  for (const section of all.filter((s) => s.id === CUSTOM_SECTION)) {
    const name = customName(bytes, section);
    if (name === 'linking' || name.startsWith('reloc.')) {
      throw new WasmFormatError(`a relocatable object (custom section "${name}"), not a linked module`);
    }
    if (name.startsWith('.debug_') || name === 'sourceMappingURL') {
      warnings.push(`debug information (custom section "${name}") keeps the code offsets from before the nops`);
    }
  }
  return warnings;
}

// The module with a nop after every call_indirect: { bytes, added (nops),
// warnings }. With none to add, the very input.
export function padIndirectCalls(input) {
  const bytes = input instanceof Uint8Array ? input : new Uint8Array(input);
  const all = sections(bytes);
  const warnings = checkCustomSections(bytes, all);
  const code = all.find((s) => s.id === CODE_SECTION);
  if (!code) return { bytes, added: 0, warnings };

  const parts = [];
  let added = 0;
  let copied = code.start;
  for (const body of functionBodies(bytes, code)) {
    const padded = padBody(bytes, body);
    if (!padded) continue;
    added += padded.nops;
    parts.push(bytes.subarray(copied, body.headerStart),
      Uint8Array.from(u32Bytes(padded.content.length, body.start - body.headerStart)), padded.content);
    copied = body.end;
  }
  if (added === 0) return { bytes, added, warnings };
  parts.push(bytes.subarray(copied, code.end));
  const content = concat(parts);
  const sizeWidth = code.start - code.headerStart - 1;
  return {
    bytes: concat([
      bytes.subarray(0, code.headerStart),
      Uint8Array.from([CODE_SECTION, ...u32Bytes(content.length, sizeWidth)]),
      content,
      bytes.subarray(code.end),
    ]),
    added,
    warnings,
  };
}

function main(args) {
  if (args.length < 1 || args.length > 2) {
    process.stderr.write('usage: node nop-after-indirect-calls.mjs INPUT.wasm [OUTPUT.wasm]\n');
    return 2;
  }
  const [input, output = input] = args;
  let result;
  try {
    result = padIndirectCalls(fs.readFileSync(input));
  } catch (error) {
    if (!(error instanceof WasmFormatError)) throw error;
    process.stderr.write(`${path.basename(process.argv[1])}: ${input}: ${error.message}\n`);
    return 1;
  }
  for (const warning of result.warnings) process.stderr.write(`${input}: warning: ${warning}\n`);
  if (output !== input || result.added > 0) fs.writeFileSync(output, result.bytes);
  return 0;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  process.exitCode = main(process.argv.slice(2));
}
