// The shell's fixed frame: the page's scrolling part (skip link, header with
// the navigation, main area, footer), the status line below it at the foot of
// the window, and the in-page reminder notice.
import { button, element, paragraph } from '../dom/index.js';
import { brandMark } from '../clock/dial.js';

/**
 * @param {string} label
 * @param {string} className
 * @param {() => void} openPrivacy
 */
function privacyButton(label, className, openPrivacy) {
  const node = button(label, () => {
    node.focus({ preventScroll: true });
    openPrivacy();
  }, className);
  node.setAttribute('aria-haspopup', 'dialog');
  return node;
}

/**
 * @param {{navigate: (view: string) => void, openTracker: () => void,
 *   openPrivacy: () => void, openAbout: () => void}} actions
 */
export function buildShellFrame({ navigate, openTracker, openPrivacy, openAbout }) {
  const skip = element('a', 'skip-link', 'Skip to content');
  skip.href = '#main';

  const brand = element('button', 'brand');
  brand.type = 'button';
  brand.setAttribute('aria-label', 'Orvane home');
  brand.append(brandMark(), element('span', '', 'Orvane'));
  brand.addEventListener('click', () => navigate('clock'));

  const clockButton = button('Clock', () => navigate('clock'), 'nav-button');
  const settingsButton = button('Settings', () => navigate('settings'), 'nav-button');
  const nav = element('nav', 'navigation');
  nav.setAttribute('aria-label', 'Main navigation');
  nav.append(
    clockButton,
    button('Fasting tracker', () => openTracker(), 'nav-button'),
    settingsButton,
    privacyButton('Privacy', 'nav-button privacy-link', openPrivacy),
  );
  const header = element('header', 'site-header');
  header.append(brand, nav);

  const status = element('div', 'message');
  status.setAttribute('role', 'status');
  status.hidden = true;

  const main = element('main');
  main.id = 'main';
  main.tabIndex = -1;

  const footer = element('footer', 'site-footer');
  footer.append(
    paragraph('Your schedule. Change or stop anytime.', 'small muted'),
    privacyButton('Privacy', 'text-button', openPrivacy),
    button('About & safety', () => openAbout(), 'text-button'),
    paragraph('General-wellness scheduling for adults', 'build-note'),
  );

  // The document itself does not scroll: this does, above the status line,
  // so nothing it holds passes under the line.
  const scroller = element('div', 'page-scroll');
  scroller.append(skip, header, main, footer);

  const notice = element('section', 'reminder-notice');
  notice.hidden = true;
  notice.setAttribute('aria-label', 'Eating-window reminder');
  notice.setAttribute('aria-live', 'polite');
  notice.setAttribute('aria-atomic', 'true');

  return {
    nodes: [scroller, status, notice],
    navButtons: { clock: clockButton, settings: settingsButton },
    scroller, status, main, notice,
  };
}
