// The tracker module, loaded on demand at start-up with its style sheet.
import './logging.css';

export { createDesktopLogging } from './desktop-logging.js';
