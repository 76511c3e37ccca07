// The page's entry module.
import './styles/index.css';
import { startPage } from './startup/start-page.js';

startPage();
