// The battle the browser test played, played again by the desktop build with the same seed and
// stroke (desktop_battle.json): how close the two engines come (winner, survivors, time to decide).
//   node compare_desktop.mjs --zentrilo build/app/zentrilo --battle build-web/web-test/battle.json [--seed 1]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => (a.startsWith('--') ? [...acc, [a.slice(2), all[i + 1]]] : acc), []));
const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const web = JSON.parse(fs.readFileSync(args.battle, 'utf8'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zentrilo-desktop-battle-'));
const stateFile = path.join(work, 'state.json');
const child = spawn(path.resolve(args.zentrilo), ['--headless', '--seed', args.seed || '1', '--data-dir', path.join(work, 'data'),
  '--script', path.join(here, 'desktop_battle.json'), '--trace', '--state-out', stateFile, '--seconds', '900'],
  { cwd: work, stdio: ['ignore', 'ignore', 'inherit'],
    env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy', ZEN_ASSETS: path.join(root, 'assets') } });
let goTime = null, drawn = null;
const poll = setInterval(() => {
  try {
    const s = JSON.parse(fs.readFileSync(stateFile, 'utf8'));
    if (goTime === null && s.flags && s.flags.isInGamePlay) {
      goTime = s.time;
      drawn = s.levels.ownUnits;
    }
  } catch (e) { /* being written */ }
}, 5);
child.on('exit', (code) => {
  clearInterval(poll);
  if (code !== 0) {
    console.error(`compare: the desktop battle failed (exit ${code})`);
    process.exit(1);
  }
  const s = JSON.parse(fs.readFileSync(stateFile, 'utf8'));
  const desk = { drawn, winner: s.battle.selfVictory ? 'self' : 'enemy', alive: s.battle.alive, goTime, overTime: s.time };
  const span = (b) => (b.overTime - b.goTime).toFixed(2);
  console.log(`desktop: units drawn ${desk.drawn}, winner ${desk.winner}, alive self ${desk.alive.self} enemy ${desk.alive.enemy}, go to game over ${span(desk)} s`);
  console.log(`browser: units drawn ${web.drawn}, winner ${web.winner}, alive self ${web.alive.self} enemy ${web.alive.enemy}, go to game over ${span(web)} s`);
  console.log(`web.determinism: same winner ${desk.winner === web.winner}, survivors differ by ${Math.abs(desk.alive.self - web.alive.self)} self ` +
              `${Math.abs(desk.alive.enemy - web.alive.enemy)} enemy, time to game over differs by ${Math.abs(span(desk) - span(web)).toFixed(2)} s`);
  fs.rmSync(work, { recursive: true, force: true });
});
