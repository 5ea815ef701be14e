// Runs in every page and tells the extension's worker once the page has finished loading.
// A message waits for the worker to be ready, even on its very first start; tab events do
// not: the browser drops those that come before it routes them to a new worker, so a page
// that finished loading in that moment would never be reported.
function pageLoaded() {
  chrome.runtime.sendMessage({ type: "page_loaded", title: document.title || undefined });
}

if (document.readyState === "complete") pageLoaded();
else window.addEventListener("load", pageLoaded, { once: true });
