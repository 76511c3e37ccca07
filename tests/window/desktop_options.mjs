// Writes the desktop options row of clock.sqlite as set_desktop_options
// stores it, for the real-window tests and benchmarks that need an option
// set before the program starts. The program must not be running, and must
// have run once (it creates the database).

import { spawnSync } from 'node:child_process';
import path from 'node:path';

const SCRIPT = `import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT INTO desktop_options(id,data) VALUES(1,?1) ON CONFLICT(id) DO UPDATE SET data=excluded.data", (sys.argv[2],))
db.commit()`;

export function clockDatabase(dataHome) {
  return path.join(dataHome, 'app.orvane.desktop', 'clock.sqlite');
}

// Empty on success, else why not.
export function storeDesktopOptions(dataHome, options) {
  const stored = spawnSync('python3', ['-c', SCRIPT, clockDatabase(dataHome), JSON.stringify(options)],
    { encoding: 'utf8' });
  return stored.status === 0 ? '' : stored.stderr || `python3 ended with ${stored.status}`;
}
