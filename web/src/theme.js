/**
 * Selects the colour theme: "system" follows the system's colour-scheme
 * preference, "light" and "dark" force one (the style sheet reads the
 * attribute). A theme-colour meta element, if a document has one, follows the
 * page background.
 * @param {'system' | 'light' | 'dark'} theme
 */
export function applyTheme(theme) {
  const root = document.documentElement;
  root.setAttribute('data-theme', theme);
  const background = getComputedStyle(root).getPropertyValue('--bg').trim();
  for (const meta of document.querySelectorAll('meta[name="theme-color"]')) {
    meta.setAttribute('content', background);
  }
}
