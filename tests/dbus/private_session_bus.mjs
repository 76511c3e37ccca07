// The project's private session bus configuration for one run of the
// window harness or a desktop benchmark (see private_session_bus.conf).

import fs from 'node:fs';
import path from 'node:path';

const TEMPLATE = new URL('./private_session_bus.conf', import.meta.url);

const xmlEscaped = (text) => text.replace(/[&<>"']/g, (char) => `&#${char.codePointAt(0)};`);

// A D-Bus address value keeps these bytes as they are and %-escapes the rest.
const ADDRESS_SAFE = /[-0-9A-Za-z_/.\\*]/;
const addressEscaped = (text) => [...Buffer.from(text, 'utf8')]
  .map((byte) => {
    const char = String.fromCharCode(byte);
    return ADDRESS_SAFE.test(char) ? char : `%${byte.toString(16).padStart(2, '0')}`;
  })
  .join('');

// Writes `root`/bus.conf, with the bus's socket in `root`/bus and
// `root`/bus-services (empty) as its only service folder, and answers its
// path.
export function writePrivateBusConfig(root) {
  const socketDir = path.join(root, 'bus');
  const serviceDir = path.join(root, 'bus-services');
  for (const dir of [socketDir, serviceDir]) fs.mkdirSync(dir, { mode: 0o700 });
  const config = fs.readFileSync(TEMPLATE, 'utf8')
    .replaceAll('@SOCKET_DIR@', () => xmlEscaped(addressEscaped(socketDir)))
    .replaceAll('@SERVICE_DIR@', () => xmlEscaped(serviceDir));
  const file = path.join(root, 'bus.conf');
  fs.writeFileSync(file, config, { mode: 0o600 });
  return file;
}
