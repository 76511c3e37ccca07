// What the page finds in place before its modules run, for the type check:
// the shell's bridge, which the desktop shell injects into window "main", and
// the build settings, which the page build defines (the page's unit tests
// leave them undefined and read the environment instead).

interface Window {
  __orvane_shell?: import('./types.js').ShellBridge;
}

declare const __ORVANE_UPDATE_ENDPOINT__: string | undefined;
declare const __ORVANE_UPDATE_HOSTED_BY__: string | undefined;
declare const __ORVANE_DOI_RESOLVER__: string | undefined;
