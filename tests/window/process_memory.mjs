// Copies of a secret in a running process, counted per mapped region the
// way a core dump would see the process: every readable region of
// /proc/PID/maps, read through /proc/PID/mem. Each anonymous region is named
// by who provably made it when its first bytes say so: glibc's main heap,
// one of its thread arenas (a heap_info header at a 64 MiB boundary), or a
// block glibc mapped on its own (a chunk header marked as mapped, sized as
// the region). Everything else anonymous is "anonymous": JavaScriptCore's
// and bmalloc's heaps among others, which cannot be told apart from outside.
// ORVANE_MEMORY_CONTEXT=1 prints the bytes around each copy as well.

import fs from 'node:fs';

const ARENA_HEAP_BYTES = 64 * 1024 * 1024;
const CHUNK_BYTES = 16 * 1024 * 1024;
const WINDOW = 16;
const STRIDE = 4;

// Regions with their resident size: a page never touched reads as zeros,
// and JavaScriptCore reserves gigabytes it never touches.
function regionsOf(pid) {
  const regions = [];
  for (const line of fs.readFileSync(`/proc/${pid}/smaps`, 'latin1').split('\n')) {
    const match = /^([0-9a-f]+)-([0-9a-f]+) (\S{4}) \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (match) {
      regions.push({ from: BigInt(`0x${match[1]}`), to: BigInt(`0x${match[2]}`), perms: match[3], name: match[4], rss: 0 });
      continue;
    }
    const rss = /^Rss:\s+(\d+) kB/.exec(line);
    if (rss && regions.length > 0) regions.at(-1).rss = Number(rss[1]) * 1024;
  }
  return regions;
}

// The runs of present pages of a region, from /proc/PID/pagemap.
function presentRuns(pagemap, region) {
  const runs = [];
  const first = region.from / 4096n;
  const pages = Number((region.to - region.from) / 4096n);
  const batch = 65536;
  for (let page = 0; page < pages; page += batch) {
    const count = Math.min(batch, pages - page);
    const entries = Buffer.alloc(count * 8);
    fs.readSync(pagemap, entries, 0, entries.length, Number((first + BigInt(page)) * 8n));
    for (let i = 0; i < count; i += 1) {
      const entry = entries.readBigUInt64LE(i * 8);
      if ((entry >> 62n) === 0n) continue;  // neither present nor swapped
      const at = BigInt(page + i) * 4096n;
      const last = runs.at(-1);
      if (last && last.to === at) last.to = at + 4096n;
      else runs.push({ from: at, to: at + 4096n });
    }
  }
  return runs;
}

function readAt(fd, address, length) {
  const buffer = Buffer.alloc(length);
  let have = 0;
  while (have < length) {
    let got = 0;
    try {
      got = fs.readSync(fd, buffer, have, length - have, Number(address) + have);
    } catch {
      got = 0;
    }
    if (got <= 0) {
      // A page that cannot be read: read on past it.
      have += Math.min(4096, length - have);
    } else {
      have += got;
    }
  }
  return buffer;
}

function kindOf(region, head) {
  if (region.name === '[heap]') return 'glibc main heap';
  if (region.name.startsWith('[stack')) return 'main stack';
  if (region.name !== '') return region.name.startsWith('/') ? 'file mapping' : region.name;
  const length = region.to - region.from;
  if (head.length >= 40) {
    const size = head.readBigUInt64LE(16);
    const protectedSize = head.readBigUInt64LE(24);
    const pageSize = head.readBigUInt64LE(32);
    if (region.from % BigInt(ARENA_HEAP_BYTES) === 0n && size > 0n && size <= length && protectedSize >= size
      && pageSize === 4096n) return 'glibc thread arena';
    const chunk = head.readBigUInt64LE(8);
    if (head.readBigUInt64LE(0) === 0n && (chunk & 2n) === 2n && (chunk & ~7n) === length) return 'glibc mapped block';
  }
  return 'anonymous';
}

// Start offsets of copies of `secret` (any 19-byte run of it) in `bytes`.
function copiesIn(bytes, secret) {
  const anchors = new Set();
  for (let from = 0; from + WINDOW <= secret.length; from += STRIDE) {
    const needle = secret.subarray(from, from + WINDOW);
    for (let at = bytes.indexOf(needle); at >= 0; at = bytes.indexOf(needle, at + 1)) anchors.add(at - from);
  }
  return anchors;
}

// {counts: {name: {total, byKind: {kind: n}, lines}}, searched: {kind: regions}}
// for secrets given as {name: text}.
export function countCopies(pid, secrets) {
  const encoded = Object.fromEntries(Object.entries(secrets).map(([name, text]) => [name, Buffer.from(text)]));
  const counts = Object.fromEntries(Object.keys(secrets).map((name) => [name, { total: 0, byKind: {}, lines: [] }]));
  // How many resident regions of each kind were searched.
  const searched = {};
  const fd = fs.openSync(`/proc/${pid}/mem`, 'r');
  const pagemap = fs.openSync(`/proc/${pid}/pagemap`, 'r');
  try {
    for (const region of regionsOf(pid)) {
      if (region.perms[0] !== 'r' || region.name === '[vvar]' || region.name === '[vsyscall]') continue;
      if (region.rss === 0) continue;
      const whole = region.to - region.from;
      const head = readAt(fd, region.from, Math.min(Number(whole), 64));
      const kind = kindOf(region, head);
      searched[kind] = (searched[kind] ?? 0) + 1;
      const runs = BigInt(region.rss) * 2n < whole ? presentRuns(pagemap, region) : [{ from: 0n, to: whole }];
      for (const run of runs) scanRun(fd, region, kind, run, encoded, counts);
    }
  } finally {
    fs.closeSync(fd);
    fs.closeSync(pagemap);
  }
  return { counts, searched };
}

function scanRun(fd, region, kind, run, encoded, counts) {
  const length = Number(run.to - run.from);
  const start = region.from + run.from;
  for (let offset = 0; offset < length; offset += CHUNK_BYTES) {
    // Chunks overlap by a secret's length, so no copy falls between two.
    const size = Math.min(length - offset, CHUNK_BYTES + 256);
    const bytes = readAt(fd, start + BigInt(offset), size);
    for (const [name, secret] of Object.entries(encoded)) {
      for (const at of copiesIn(bytes, secret)) {
        if (at >= CHUNK_BYTES) continue;  // counted with the next chunk
        const count = counts[name];
        count.total += 1;
        count.byKind[kind] = (count.byKind[kind] ?? 0) + 1;
        const shown = bytes.subarray(Math.max(0, at - 48), at + secret.length + 48);
        const printable = [...shown].map((b) => (b >= 0x20 && b < 0x7f ? String.fromCharCode(b) : '.')).join('');
        const header = at >= 16 ? bytes.subarray(at - 16, at).toString('hex') : '';
        count.lines.push(`${(start + BigInt(offset + at)).toString(16)} in ${region.from.toString(16)}`
          + `-${region.to.toString(16)} ${region.perms} ${kind}${region.name ? ` ${region.name}` : ''}`
          + (process.env.ORVANE_MEMORY_CONTEXT ? ` [${header}] ${printable}` : ''));
      }
    }
  }
}

// The program's own process (not its WebKit helpers) of this run.
export function programPid(desktop) {
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!fs.readFileSync(`/proc/${entry}/comm`, 'latin1').startsWith('orvane')) continue;
      const environ = fs.readFileSync(`/proc/${entry}/environ`, 'latin1').split('\0');
      if (environ.includes(`XDG_DATA_HOME=${desktop.env.XDG_DATA_HOME}`)) return Number(entry);
    } catch {}
  }
  return null;
}
