// The 24-hour dial and the brand mark, drawn as SVG. Midnight is at the top
// and the day runs clockwise; all angles are nominal clock minutes, so on a
// day with a clock change the arc still spans the usual hours.
import { minutesOfDay } from '../schedule/engine.js';
import { formatHourLabel } from './time-format.js';

const SVG = 'http://www.w3.org/2000/svg';
const CENTRE = 240;
const RING = 184;

/**
 * @template {keyof SVGElementTagNameMap} K
 * @param {K} tag
 * @param {Record<string, string | number>} attributes
 * @returns {SVGElementTagNameMap[K]}
 */
function svg(tag, attributes) {
  const node = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, String(value));
  return node;
}

/**
 * The point of minute `minute` of the day at radius `radius`.
 * @param {number} minute
 * @param {number} radius
 */
export function dialPoint(minute, radius) {
  const angle = (minute / 1440) * 2 * Math.PI - Math.PI / 2;
  return { x: CENTRE + Math.cos(angle) * radius, y: CENTRE + Math.sin(angle) * radius };
}

/**
 * @param {number} start
 * @param {number} span
 * @param {number} radius
 */
function arcPath(start, span, radius) {
  const from = dialPoint(start, radius);
  const to = dialPoint(start + span, radius);
  const large = span > 720 ? 1 : 0;
  return `M ${from.x} ${from.y} A ${radius} ${radius} 0 ${large} 1 ${to.x} ${to.y}`;
}

/**
 * @param {{x: number, y: number}} from
 * @param {{x: number, y: number}} to
 * @param {string} className
 * @param {number} width
 */
function line(from, to, className, width) {
  return svg('line', { x1: from.x, y1: from.y, x2: to.x, y2: to.y, class: className, 'stroke-width': width });
}

/**
 * @param {{eatingStart: string, eatingEnd: string}} schedule
 * @param {string} now local clock time "HH:MM"
 * @param {'system' | '12-hour' | '24-hour'} timeFormat
 * @returns {SVGSVGElement}
 */
export function buildDial(schedule, now, timeFormat) {
  const dial = svg('svg', { viewBox: '0 0 480 480', class: 'dial', 'aria-hidden': 'true' });
  dial.append(svg('circle', { cx: CENTRE, cy: CENTRE, r: RING, class: 'dial-base', fill: 'none', 'stroke-width': 28 }));

  const start = minutesOfDay(schedule.eatingStart);
  const span = (minutesOfDay(schedule.eatingEnd) - start + 1440) % 1440;
  dial.append(svg('path', {
    d: arcPath(start, span, RING), fill: 'none', class: 'dial-eating', 'stroke-width': 28, 'stroke-linecap': 'butt',
  }));
  for (const radius of [170, 198]) {
    dial.append(svg('path', { d: arcPath(start, span, radius), class: 'dial-eating-edge', 'stroke-width': 1.5, fill: 'none' }));
  }

  for (let hour = 0; hour < 24; hour += 1) {
    const major = hour % 3 === 0;
    dial.append(line(dialPoint(60 * hour, 209), dialPoint(60 * hour, major ? 218 : 213), 'dial-tick', major ? 2 : 1));
    if (!major) continue;
    const at = dialPoint(60 * hour, 233);
    const label = svg('text', { x: at.x, y: at.y, 'text-anchor': 'middle', 'dominant-baseline': 'central', class: 'dial-label' });
    label.textContent = formatHourLabel(hour, timeFormat);
    dial.append(label);
  }

  const marker = dialPoint(minutesOfDay(now), RING);
  dial.append(svg('circle', { cx: marker.x, cy: marker.y, r: 9, class: 'dial-marker', 'stroke-width': 4 }));
  return dial;
}

/** The small clock-face icon of the header. */
export function brandMark() {
  const mark = svg('svg', {
    viewBox: '0 0 32 32', class: 'brand-mark', 'aria-hidden': 'true', focusable: 'false',
    fill: 'none', stroke: 'currentColor', 'stroke-width': 2.5,
  });
  mark.append(svg('circle', { cx: 16, cy: 16, r: 13 }), svg('path', { d: 'M16 3v13h13' }));
  return mark;
}
