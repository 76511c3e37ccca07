// The update dialog module, loaded on demand at start-up with its style sheet.
import './updates.css';

export { createDesktopUpdater } from './desktop-updater.js';
