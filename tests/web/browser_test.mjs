// The browser test of the web build: the built page served on 127.0.0.1, headless Chromium with a
// phone's screen and touch, driven over the DevTools protocol. A player's path by touch: the menu
// shows; the sound switched off in the settings; a tap on play, a stroke drawn on the ground, a tap
// on go; the battle is decided; after a reload the settings are still there. Each step leaves a
// screenshot in <out>. The game's state is read through window.zenState() (the platform layer's
// automation state as JSON text).
//
//   node browser_test.mjs --build <build-web> --out <dir> [--chromium path] [--timeout seconds]
// Prints "web.startup.ms: N ms" and "web.battle: ..." lines, then "browser test: passed" (exit 0)
// or the failing step (exit 1).
import CDP from 'chrome-remote-interface';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => (a.startsWith('--') ? [...acc, [a.slice(2), all[i + 1]]] : acc), []));
const buildDir = path.resolve(args.build || 'build-web');
const outDir = path.resolve(args.out || path.join(buildDir, 'web-test'));
const chromiumPath = args.chromium || process.env.CHROMIUM || 'chromium';
const battleTimeout = Number(args.timeout || 240);
// A phone in portrait: CSS pixels, device pixel ratio.
const phone = { width: 390, height: 844, deviceScaleFactor: Number(args.dpr || 1) };
// The stroke, on the ground (x, z) where the player's half of the field is.
const stroke = [[-4, -1.5], [-3, -1.5], [-2, -1.5], [-1, -1.5], [0, -1.5], [1, -1.5]];

fs.mkdirSync(outDir, { recursive: true });
if (!fs.existsSync(path.join(buildDir, 'index.html'))) fail(`no index.html in ${buildDir}: build the page first`);

function fail(message) {
  console.error(`browser test: FAILED: ${message}`);
  cleanup();
  process.exit(1);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The build folder, served as it is on 127.0.0.1 only.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.json': 'application/json', '.png': 'image/png', '.css': 'text/css' };
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://127.0.0.1');
  const rel = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
  const file = path.join(buildDir, path.normalize(rel).replace(/^(\.\.[/\\])+/, ''));
  if (!file.startsWith(buildDir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404);
    res.end('not found');
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
  fs.createReadStream(file).pipe(res);
});

let browser = null;
let profile = null;
function cleanup() {
  if (browser && browser.exitCode === null) browser.kill('SIGKILL');
  browser = null;
  server.close();
  // (Chromium may still be writing its profile as it dies.)
  if (profile) try { fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 }); } catch (e) { /* left in the temp folder */ }
  profile = null;
}
process.on('exit', cleanup);

// CPU seconds (user + system, with reaped children) of the browser and every process under it, from /proc.
function browserCpuSeconds() {
  if (!browser || !fs.existsSync('/proc/self/stat')) return 0;
  const tick = 100;  // USER_HZ on Linux
  const procs = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const f = fs.readFileSync(`/proc/${d}/stat`, 'utf8').slice(fs.readFileSync(`/proc/${d}/stat`, 'utf8').lastIndexOf(')') + 2).split(' ');
      procs.set(Number(d), { ppid: Number(f[1]), cpu: (Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14])) / tick });
    } catch (e) { /* gone */ }
  }
  const under = (pid) => { for (let p = pid; p > 1; p = procs.get(p)?.ppid ?? 0) if (p === browser.pid) return true; return false; };
  let total = 0;
  for (const [pid, p] of procs) if (under(pid)) total += p.cpu;
  return total;
}

async function launch() {
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zentrilo-chromium-'));
  const flags = [
    '--headless=new', '--enable-unsafe-swiftshader', '--remote-debugging-port=0', '--remote-debugging-address=127.0.0.1',
    `--user-data-dir=${profile}`, `--window-size=${phone.width},${phone.height}`,
    // Nothing leaves the machine: no update checks, sync, safe browsing or field trials.
    '--no-first-run', '--no-default-browser-check', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--disable-default-apps', '--disable-extensions', '--disable-domain-reliability',
    '--disable-client-side-phishing-detection', '--disable-features=Translate,OptimizationHints,MediaRouter',
    '--metrics-recording-only', '--no-pings', '--disable-breakpad', '--password-store=basic', '--use-mock-keychain',
    '--autoplay-policy=no-user-gesture-required', 'about:blank',
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid && process.getuid() === 0) flags.unshift('--no-sandbox');
  browser = spawn(chromiumPath, flags, { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  browser.stderr.on('data', (d) => { stderr = (stderr + d).slice(-4000); });
  browser.on('error', (e) => fail(`${chromiumPath} did not start: ${e.message}`));
  const portFile = path.join(profile, 'DevToolsActivePort');
  for (let i = 0; i < 300; ++i) {
    if (fs.existsSync(portFile)) {
      const port = Number(fs.readFileSync(portFile, 'utf8').split('\n')[0]);
      if (port > 0) return port;
    }
    if (browser.exitCode !== null) fail(`chromium exited (${browser.exitCode}): ${stderr}`);
    await sleep(100);
  }
  fail(`chromium gave no DevTools port in 30 s: ${stderr}`);
}

const t0 = Date.now();

async function main() {
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const site = `http://127.0.0.1:${server.address().port}/`;
  const port = await launch();
  const target = await CDP.New({ host: '127.0.0.1', port, url: 'about:blank' });
  const client = await CDP({ host: '127.0.0.1', port, target, local: true });
  const { Page, Runtime, Emulation, Input } = client;
  const consoleLines = [];
  Runtime.consoleAPICalled(({ type, args: a }) => {
    consoleLines.push(`${type}: ${a.map((x) => x.value ?? x.description ?? '').join(' ')}`);
  });
  Runtime.exceptionThrown(({ exceptionDetails: e }) => {
    consoleLines.push(`exception: ${e.exception?.description || e.text}`);
  });
  await Promise.all([Page.enable(), Runtime.enable()]);
  await Emulation.setDeviceMetricsOverride({ ...phone, mobile: true, screenOrientation: { type: 'portraitPrimary', angle: 0 } });
  await Emulation.setTouchEmulationEnabled({ enabled: true, maxTouchPoints: 5 });

  async function evaluate(expression) {
    const r = await Runtime.evaluate({ expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }
  async function state() {
    const text = await evaluate('typeof window.zenState === "function" ? window.zenState() : null');
    return text ? JSON.parse(text) : null;
  }
  // Waits up to `seconds` for `test(state)`; the last state seen goes into the error.
  async function until(what, seconds, test) {
    const end = Date.now() + seconds * 1000;
    let s = null;
    while (Date.now() < end) {
      s = await state().catch(() => null);
      if (s && test(s)) {
        if (process.env.ZEN_WEB_TEST_TRACE) console.log(`  ${((Date.now() - t0) / 1000).toFixed(1)} s: ${what}`);
        return s;
      }
      await sleep(100);
    }
    const brief = s ? JSON.stringify({ flags: s.flags, page: s.page, buttons: s.buttons, battle: s.battle }) : 'no state';
    throw new Error(`${what}: not within ${seconds} s (${brief})\n${consoleLines.slice(-15).join('\n')}`);
  }
  const frames = (n) => evaluate(`new Promise((r) => { let k = ${n}; const f = () => (--k <= 0 ? r(true) : requestAnimationFrame(f)); requestAnimationFrame(f); })`);
  const shots = [];
  async function shot(name) {
    await frames(2);
    const { data } = await Page.captureScreenshot({ format: 'png' });
    const file = path.join(outDir, name);
    fs.writeFileSync(file, Buffer.from(data, 'base64'));
    shots.push(file);
  }

  // The game's screen pixels (origin bottom left) to the page's CSS pixels.
  async function mapper(s) {
    const box = await evaluate(`(() => { const c = document.querySelector('canvas'); const r = c.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height }; })()`);
    const [w, h] = s.screen;
    return ([x, y]) => ({ x: box.left + (x / w) * box.width, y: box.top + (1 - y / h) * box.height });
  }
  // A ground point to the game's screen pixels through the main camera, as the camera computes it.
  function project(cam, [gx, gz]) {
    const [qx, qy, qz, qw] = cam.rotation;
    const d = [gx - cam.position[0], 0 - cam.position[1], gz - cam.position[2]];
    // Rotate by the inverse (conjugate) rotation.
    const ix = -qx, iy = -qy, iz = -qz;
    const tx = 2 * (iy * d[2] - iz * d[1]), ty = 2 * (iz * d[0] - ix * d[2]), tz = 2 * (ix * d[1] - iy * d[0]);
    const local = [d[0] + qw * tx + (iy * tz - iz * ty), d[1] + qw * ty + (iz * tx - ix * tz), d[2] + qw * tz + (ix * ty - iy * tx)];
    const t = Math.tan((cam.fieldOfView * Math.PI) / 360);
    const z = Math.abs(local[2]) > 1e-6 ? local[2] : 1e-6;
    const vx = (local[0] / (z * t * cam.aspect) + 1) * 0.5, vy = (local[1] / (z * t) + 1) * 0.5;
    return [vx * cam.pixels[0], vy * cam.pixels[1]];
  }
  let touchId = 1;
  async function touch(type, p) {
    await Input.dispatchTouchEvent({ type, touchPoints: type === 'touchEnd' ? [] : [{ x: p.x, y: p.y, id: touchId, radiusX: 4, radiusY: 4, force: 1 }] });
  }
  async function tap(name, s) {
    const c = s.buttonCentres && s.buttonCentres[name];
    if (!c) throw new Error(`tap ${name}: not a button the player can press now (${(s.buttons || []).join(', ')})`);
    const p = (await mapper(s))(c);
    await touch('touchStart', p);
    await frames(2);
    await touch('touchEnd', p);
    await frames(2);
    ++touchId;
  }

  // 1. The page loads and the menu shows.
  await Page.navigate({ url: site });
  await until('the first frame', 60, () => true).catch(() => null);
  const startup = await evaluate(`new Promise((r) => { const f = () => (window.zenFirstFrame !== undefined ? r(window.zenFirstFrame) : setTimeout(f, 20)); f(); })`);
  console.log(`web.startup.ms: ${Math.round(startup)} ms`);
  let s = await until('the menu', 60, (x) => x.menu && x.menu.shown && (x.buttons || []).includes('PlayButton'));
  // What the game writes by itself at every start (the first troop's unlock count grows each time);
  // the reload check leaves these out.
  const writtenAtStart = Object.keys(s.prefs || {});
  await shot('01-menu.png');

  // 2. Settings by touch: the gear opens the switches, the sound is switched off.
  await tap('SettingsButton', s);
  s = await until('the settings switches', 10, (x) => (x.buttons || []).includes('SoundButton'));
  const soundBefore = s.sound;
  await tap('SoundButton', s);
  s = await until('the sound switched', 10, (x) => x.sound === !soundBefore);
  await shot('02-settings.png');

  // 3. Play, a stroke by touch on the ground, go.
  s = await until('the play button', 10, (x) => (x.buttons || []).includes('PlayButton'));
  await tap('PlayButton', s);
  s = await until('the drawing phase', 20, (x) => x.flags && x.flags.isInPreGame && x.camera && (x.buttons || []).includes('GoButton'));
  await frames(30);  // the camera settles on the field
  s = await state();
  const toPage = await mapper(s);
  const points = stroke.map((g) => toPage(project(s.camera, g)));
  await touch('touchStart', points[0]);
  for (const p of points.slice(1)) {
    await frames(1);
    await touch('touchMove', p);
  }
  await frames(1);
  await touch('touchEnd', points[points.length - 1]);
  ++touchId;
  s = await until('units from the stroke', 10, (x) => x.levels && x.levels.ownUnits > 0);
  const drawn = s.levels.ownUnits;
  await shot('03-stroke.png');
  await tap('GoButton', s);
  s = await until('the battle', 10, (x) => x.flags && x.flags.isInGamePlay);
  const goTime = s.time;
  // A moment into the fight, before the small battle is decided (a slow software-drawn frame can step
  // a tenth of a second, so frames do not count time here).
  await until('the fight under way', 30, (x) => x.time >= goTime + 2.5 || (x.battle && x.battle.decided));
  await shot('04-battle.png');

  // 4. The battle is decided by the fight and the game-over screen shows.
  s = await until('the battle decided', battleTimeout, (x) => x.battle && x.battle.decided);
  const decided = { winner: s.battle.selfVictory ? 'self' : 'enemy', alive: s.battle.alive, time: s.time, goTime };
  console.log(`web.battle: units drawn ${drawn}, winner ${decided.winner}, alive self ${decided.alive.self} enemy ${decided.alive.enemy}, ` +
              `game time at go ${JSON.stringify(goTime)}, at decision ${JSON.stringify(decided.time)}`);
  s = await until('the game-over screen', 60, (x) => x.gameOver && x.gameOver.shown);
  decided.overTime = s.time;
  await frames(60);
  await shot('05-game-over.png');
  fs.writeFileSync(path.join(outDir, 'battle.json'), JSON.stringify({ drawn, ...decided }, null, 2));

  // 5. A reload: the settings written are there again (the sound switch, the progress of the level).
  s = await until('the game over settled', 60, (x) => x.gameOver && !x.gameOver.counting && !x.gameOver.paying);
  await sleep(1000);
  s = await state();
  const written = { sound: s.sound, prefs: s.prefs };
  await Page.reload({ ignoreCache: true });
  await sleep(200);
  s = await until('the menu after a reload', 60, (x) => x.menu && x.menu.shown && (x.buttons || []).includes('PlayButton'));
  await shot('06-reloaded.png');
  if (s.sound !== written.sound) throw new Error(`after a reload the sound is ${s.sound}, ${written.sound} was written`);
  const checked = Object.keys(written.prefs).filter((k) => !writtenAtStart.includes(k));
  if (!checked.length) throw new Error(`no settings were written before the reload (${JSON.stringify(written.prefs)})`);
  for (const k of checked)
    if (JSON.stringify(s.prefs[k]) !== JSON.stringify(written.prefs[k]))
      throw new Error(`after a reload ${k} is ${JSON.stringify(s.prefs[k])}, ${JSON.stringify(written.prefs[k])} was written`);
  console.log(`browser test: after a reload the settings are as written: ${checked.map((k) => `${k}=${JSON.stringify(written.prefs[k])}`).join(' ')}`);

  fs.writeFileSync(path.join(outDir, 'console.txt'), consoleLines.join('\n') + '\n');
  console.log(`browser test: screenshots in ${outDir}: ${shots.map((f) => path.basename(f)).join(' ')}`);
  console.log(`browser test: passed in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  console.log(`web.test.chromium_cpu_s: ${browserCpuSeconds().toFixed(1)} s`);
  // A closed browser waits for its renderer and GPU processes.
  const exited = new Promise((r) => browser.once('exit', r));
  await client.Browser.close().catch(() => {});
  await Promise.race([exited, sleep(10000)]);
}

main().then(() => { cleanup(); process.exit(0); }, (e) => fail(e.stack || String(e)));
