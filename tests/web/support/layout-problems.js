// A check of the page's layout as drawn, run inside the page: text that
// overlaps other text or a control, a text of the dial's centre whose box
// reaches past the ring's inner edge, an hour label on the ring, text that
// runs past its box or off the window, boxes that scroll sideways, a clock
// time split from its AM/PM or its "tomorrow", and text with too little
// contrast against what is behind it (4.5:1, 3:1 for large text; the wall
// view's dimming counted); in a wall view that fits the screen, text closer
// to the screen's edges than a margin, and content (text, controls and
// framed boxes) not centred in the screen's height. It is one self-contained
// function, so the Chromium tests hand it to the page as it is and the
// real-window scripts send its source through WebDriver.

/**
 * @param {string | null} scopeSelector the open dialog or overlay to check
 *   alone (the page behind it is covered), or null for the whole page
 * @returns {string[]} one line per problem; empty when the layout is clean
 */
export function layoutProblems(scopeSelector) {
  // Boxes that touch by less than this, in CSS pixels, do not count.
  const SLACK = 1;
  // The dial's drawing units: a 480-unit square, the ring 170 to 198 from
  // the centre, its edge lines 1.5 wide.
  const DIAL_UNITS = 480;
  const RING_INNER = 170 - 0.75;
  const RING_OUTER = 198 + 0.75;
  // How far inside the ring's inner edge the centre's texts keep, in CSS pixels.
  const CENTRE_MARGIN = 2;

  const scope = scopeSelector ? document.querySelector(scopeSelector) : document.body;
  if (!scope) return [`nothing matches ${scopeSelector}`];
  const problems = [];
  const viewportWidth = document.documentElement.clientWidth;

  const describe = (node) => {
    const classes = typeof node.className === 'string' && node.className !== '' ? `.${node.className.trim().split(/\s+/).join('.')}` : '';
    const text = (node.textContent ?? '').trim().replace(/\s+/g, ' ').slice(0, 40);
    return `${node.tagName.toLowerCase()}${classes} "${text}"`;
  };
  const shownCache = new Map();
  const shown = (node) => {
    if (!node || node === document.documentElement) return true;
    if (shownCache.has(node)) return shownCache.get(node);
    const style = getComputedStyle(node);
    // A closed disclosure draws nothing of itself but its summary.
    const inClosed = node.parentElement?.tagName === 'DETAILS' && !node.parentElement.open && node.tagName !== 'SUMMARY';
    const own = !node.hidden && !node.classList?.contains('visually-hidden') && style.display !== 'none'
      && style.visibility !== 'hidden' && !inClosed;
    const result = own && shown(node.parentElement);
    shownCache.set(node, result);
    return result;
  };
  if (!shown(scope)) return [`${scopeSelector} is not shown`];
  const overlap = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > SLACK
    && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > SLACK;
  // The page scrolls inside its frame, above the status line: its visible
  // part is where the wall view must be centred.
  const page = document.querySelector('.page-scroll');
  const sight = (() => {
    if (!page) return null;
    const box = page.getBoundingClientRect();
    return { top: box.top, bottom: Math.min(box.top + page.clientHeight, box.bottom), left: box.left, right: Math.min(box.left + page.clientWidth, box.right) };
  })();
  const stickies = [...scope.querySelectorAll('*')].filter((node) => getComputedStyle(node).position === 'sticky');
  // Content that a scrolling dialog's sticky head or actions pass over is below its fold.
  const stickyOf = (node) => stickies.find((sticky) => sticky.contains(node)) ?? null;
  // A fixed element waiting outside the window (the skip link) covers nothing.
  const parked = (node) => {
    for (let at = node; at && at !== document.documentElement; at = at.parentElement) {
      if (getComputedStyle(at).position !== 'fixed') continue;
      const box = at.getBoundingClientRect();
      return box.bottom <= 0 || box.top >= window.innerHeight || box.right <= 0 || box.left >= viewportWidth;
    }
    return false;
  };
  // A sticky head or actions bar reaches over its container's padding on purpose.
  const bleeds = (node) => stickies.some((sticky) => {
    if (!node.contains(sticky) || node === sticky) return false;
    const [outer, box] = [node.getBoundingClientRect(), sticky.getBoundingClientRect()];
    return box.left < outer.left - SLACK || box.right > outer.right + SLACK;
  });

  // Boxes that scroll together are compared whole, wherever the scroll has
  // them; against a box outside their scrolled area (the status line below
  // the page or the tracker's body, a dialog's head) only the part that the
  // boxes clipping them show counts.
  const meet = (a, b) => {
    const left = Math.max(a.left, b.left);
    const top = Math.max(a.top, b.top);
    const right = Math.min(a.right, b.right);
    const bottom = Math.min(a.bottom, b.bottom);
    return { left, top, right, bottom, width: right - left, height: bottom - top };
  };
  const EVERYWHERE = { left: -Infinity, top: -Infinity, right: Infinity, bottom: Infinity };
  const clips = (node) => {
    const style = getComputedStyle(node);
    return style.overflowX !== 'visible' || style.overflowY !== 'visible';
  };
  const clipCache = new Map();
  // The region a node's content is seen in, and the box that clips it.
  const clipOf = (node) => {
    if (!node || node === document.documentElement) return { region: EVERYWHERE, by: null };
    if (clipCache.has(node)) return clipCache.get(node);
    const outer = clipOf(node.parentElement);
    let result = outer;
    if (clips(node)) {
      const box = node.getBoundingClientRect();
      const left = box.left + node.clientLeft;
      const top = box.top + node.clientTop;
      result = { region: meet(outer.region, { left, top, right: left + node.clientWidth, bottom: top + node.clientHeight }), by: node };
    }
    clipCache.set(node, result);
    return result;
  };
  const placed = (node, rect) => {
    const { region, by } = clipOf(node.parentElement);
    return { owner: node, rect, seen: meet(rect, region), clip: by, sticky: stickyOf(node) };
  };
  const overlapSeen = (a, b) => (a.clip === b.clip ? overlap(a.rect, b.rect) : overlap(a.seen, b.seen));

  // Every line of text, with the element that owns it.
  const lines = [];
  const walker = document.createTreeWalker(scope, NodeFilter.SHOW_TEXT);
  for (let text = walker.nextNode(); text; text = walker.nextNode()) {
    const owner = text.parentElement;
    if (text.data.trim() === '' || !owner || !shown(owner) || parked(owner) || owner.closest('select, option, style, script')) continue;
    let rects;
    if (owner instanceof SVGElement) {
      rects = [owner.getBoundingClientRect()];
    } else {
      const range = document.createRange();
      range.selectNodeContents(text);
      rects = [...range.getClientRects()];
    }
    for (const drawn of rects) {
      if (drawn.width > 0 && drawn.height > 0) lines.push(placed(owner, drawn));
    }
  }

  for (let i = 0; i < lines.length; i += 1) {
    for (let j = i + 1; j < lines.length; j += 1) {
      const [a, b] = [lines[i], lines[j]];
      if (a.owner === b.owner || a.sticky !== b.sticky) continue;
      if (a.owner.contains(b.owner) || b.owner.contains(a.owner)) continue;
      if (overlapSeen(a, b)) problems.push(`text overlaps text: ${describe(a.owner)} and ${describe(b.owner)}`);
    }
  }

  const controls = [...scope.querySelectorAll('button, input, select, textarea, summary')].filter(shown)
    .map((node) => ({ node, ...placed(node, node.getBoundingClientRect()) }));
  for (const line of lines) {
    for (const control of controls) {
      if (control.node.contains(line.owner) || line.owner.contains(control.node) || control.sticky !== line.sticky) continue;
      if (overlapSeen(line, control)) problems.push(`text overlaps a control: ${describe(line.owner)} and ${describe(control.node)}`);
    }
    if (line.rect.left < -SLACK || line.rect.right > viewportWidth + SLACK) {
      problems.push(`text runs off the window: ${describe(line.owner)}`);
    }
  }

  // Boxes whose content is wider than they are.
  for (const node of [scope, ...scope.querySelectorAll('*')]) {
    if (node instanceof SVGElement || node.matches('input, select, textarea, option') || !shown(node)) continue;
    const style = getComputedStyle(node);
    if (style.display.startsWith('inline') && style.display !== 'inline-block' && style.display !== 'inline-flex') continue;
    if (node.clientWidth > 0 && node.scrollWidth > node.clientWidth + SLACK && !bleeds(node)) {
      problems.push(`content wider than its box: ${describe(node)} (${node.scrollWidth} > ${node.clientWidth})`);
    }
  }
  if (!scopeSelector && document.documentElement.scrollWidth > viewportWidth + SLACK) problems.push('the page scrolls sideways');

  // The dial: its centre texts inside the ring, its hour labels outside it.
  for (const dial of scope.querySelectorAll('svg.dial')) {
    if (!shown(dial)) continue;
    const box = dial.getBoundingClientRect();
    const scale = box.width / DIAL_UNITS;
    const cx = box.left + box.width / 2;
    const cy = box.top + box.height / 2;
    const far = (r) => Math.max(...[[r.left, r.top], [r.right, r.top], [r.left, r.bottom], [r.right, r.bottom]]
      .map(([x, y]) => Math.hypot(x - cx, y - cy)));
    const near = (r) => Math.hypot(Math.max(r.left - cx, 0, cx - r.right), Math.max(r.top - cy, 0, cy - r.bottom));
    // Each text of the centre as a whole: its box (with the current time's
    // rule) and any line that reaches past it, every corner inside the ring's
    // inner circle. A block as wide as the circle at its middle still runs
    // into the ring at its top or bottom.
    const inside = RING_INNER * scale - CENTRE_MARGIN;
    const centre = dial.closest('.dial-wrap')?.querySelector('.dial-center');
    for (const block of centre ? [...centre.children].filter(shown) : []) {
      const boxes = [block.getBoundingClientRect(), ...lines.filter((line) => block.contains(line.owner)).map((line) => line.rect)];
      const past = Math.max(...boxes.map(far)) - inside;
      if (past > 0) problems.push(`text runs into the dial's ring: ${describe(block)} (${past.toFixed(1)}px past its inner edge)`);
    }
    for (const line of lines) {
      if (dial.contains(line.owner) && near(line.rect) < RING_OUTER * scale + SLACK) {
        problems.push(`an hour label touches the dial's ring: ${describe(line.owner)}`);
      }
    }
  }
  // Clock times: "12:00 PM", "12:00 PM tomorrow" or "20:00", each on one line.
  const TIME = /\b\d{1,2}:\d{2}(?:[ \u00a0\u202f][AaPp]\.?[Mm]\.?)?(?:[ \u00a0\u202f]tomorrow)?/g;
  // The box whose lines hold the element's text: a time may sit in spans of its own.
  const blockOf = (node) => {
    let at = node;
    while (at !== scope && at.parentElement && getComputedStyle(at).display.startsWith('inline')) at = at.parentElement;
    return at;
  };
  const blocks = new Set(lines.filter((line) => !(line.owner instanceof SVGElement)).map((line) => blockOf(line.owner)));
  for (const block of blocks) {
    const pieces = [];
    let whole = '';
    const texts = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
    for (let text = texts.nextNode(); text; text = texts.nextNode()) {
      if (blockOf(text.parentElement) !== block) continue;
      pieces.push({ text, from: whole.length });
      whole += text.data;
    }
    const place = (offset, end) => {
      const piece = pieces.findLast((candidate) => (end ? candidate.from < offset : candidate.from <= offset));
      return [piece.text, offset - piece.from];
    };
    for (const match of whole.matchAll(TIME)) {
      const range = document.createRange();
      range.setStart(...place(match.index, false));
      range.setEnd(...place(match.index + match[0].length, true));
      const rects = [...range.getClientRects()].filter((rect) => rect.width > 0 && rect.height > 0);
      const first = rects[0];
      if (first && rects.some((rect) => rect.top >= first.top + first.height / 2)) {
        problems.push(`a time breaks across lines: "${match[0]}" in ${describe(block)}`);
      }
    }
  }

  // Contrast of each text against the backgrounds behind it, with the
  // opacity and the brightness filters of its ancestors, as WCAG measures it.
  const colour = (text) => {
    const values = (text.match(/-?[\d.]+(?:e-?\d+)?/gi) ?? []).map(Number);
    const scale = text.startsWith('color(') ? 255 : 1;
    return { rgb: values.slice(0, 3).map((value) => value * scale), alpha: values[3] ?? 1 };
  };
  const over = (top, alpha, below) => top.map((value, i) => value * alpha + below[i] * (1 - alpha));
  const backdrop = (node) => {
    const layers = [];
    for (let at = node; at; at = at.parentElement) {
      const layer = colour(getComputedStyle(at).backgroundColor);
      if (layer.alpha > 0) layers.push(layer);
      if (layer.alpha >= 1) break;
    }
    return layers.reduceRight((below, layer) => over(layer.rgb, layer.alpha, below), [255, 255, 255]);
  };
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((value) => {
      const c = Math.min(value, 255) / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  for (const owner of new Set(lines.map((line) => line.owner))) {
    if (owner.closest('button:disabled')) continue;
    let opacity = 1;
    let brightness = 1;
    for (let at = owner; at; at = at.parentElement) {
      const style = getComputedStyle(at);
      opacity *= Number(style.opacity);
      for (const [, amount] of style.filter.matchAll(/brightness\(([\d.]+)\)/g)) brightness *= Number(amount);
    }
    const style = getComputedStyle(owner);
    const ink = colour(owner instanceof SVGElement ? style.fill : style.color);
    const behind = backdrop(owner);
    const seen = [over(ink.rgb, ink.alpha * opacity, behind), behind].map((rgb) => luminance(rgb.map((value) => value * brightness)));
    const ratio = (Math.max(...seen) + 0.05) / (Math.min(...seen) + 0.05);
    const size = parseFloat(style.fontSize);
    const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
    const needed = large ? 3 : 4.5;
    if (ratio < needed) problems.push(`contrast ${ratio.toFixed(2)}:1, below ${needed}:1: ${describe(owner)}`);
  }

  // The wall view filling the screen above the status line: clear of its
  // edges, centred in its height.
  const screenTop = page ? sight.top : 0;
  const screenBottom = page ? sight.bottom : document.documentElement.clientHeight;
  const fitsScreen = page ? page.scrollHeight <= page.clientHeight + SLACK
    : document.documentElement.scrollHeight <= screenBottom + SLACK;
  if (!scopeSelector && document.body.classList.contains('wall-view') && fitsScreen) {
    const EDGE = 16;
    const shownLines = lines.filter((line) => line.owner.closest('main'));
    for (const line of shownLines) {
      const { left, top, right, bottom } = line.rect;
      if (left < EDGE || top < screenTop + EDGE || right > viewportWidth - EDGE || bottom > screenBottom - EDGE) {
        problems.push(`text closer than ${EDGE}px to the screen's edge: ${describe(line.owner)}`);
      }
    }
    // A card's frame is seen as much as its text: where its padding puts
    // its first line well below its top, the frame ends the content.
    const framed = [...document.querySelectorAll('main *')].filter((node) => {
      if (node instanceof SVGElement || !shown(node)) return false;
      const style = getComputedStyle(node);
      return colour(style.backgroundColor).alpha > 0
        || ['Top', 'Right', 'Bottom', 'Left'].some((side) => parseFloat(style[`border${side}Width`]) > 0 && style[`border${side}Style`] !== 'none');
    }).map((node) => node.getBoundingClientRect()).filter((box) => box.width > 0 && box.height > 0);
    const boxes = [...shownLines.map((line) => line.rect), ...controls.filter((control) => control.node.closest('main')).map((control) => control.rect),
      ...framed];
    if (boxes.length > 0) {
      const above = Math.min(...boxes.map((box) => box.top)) - screenTop;
      const below = screenBottom - Math.max(...boxes.map((box) => box.bottom));
      // Centred within 5% of the height: the dial's top label and the buttons below end the content.
      if (Math.abs(above - below) > Math.max(24, (screenBottom - screenTop) * 0.05)) {
        problems.push(`the wall view is not centred in the screen's height: ${Math.round(above)}px above, ${Math.round(below)}px below`);
      }
    }
  }
  return [...new Set(problems)];
}
