// The test writes config.json beside this file: the native host's name and the bridge
// server's address, which changes with every run.
const config = fetch(chrome.runtime.getURL("config.json")).then((response) => response.json());
let sequence = 0;

async function report(tab) {
  if (tab.status !== "complete" || !tab.url) return;
  const url = new URL(tab.url);
  if (url.protocol !== "http:" && url.protocol !== "https:") return;
  const { nativeHost, bridgeURL } = await config;
  // Chromium-family extensions call themselves "Chrome", the name the application's
  // browser gate expects while Chromium or Chrome is in front.
  const message = {
    type: "active_page",
    browser: "Chrome",
    domain: url.hostname,
    urlScheme: url.protocol.slice(0, -1),
    href: tab.url,
    title: tab.title,
    emittedAtMs: Date.now(),
    sequence: ++sequence,
  };
  chrome.runtime.sendNativeMessage(nativeHost, message, () => void chrome.runtime.lastError);
  fetch(bridgeURL, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(message),
  }).catch(() => {});
}

chrome.tabs.onUpdated.addListener((tabId, change, tab) => {
  if (change.status === "complete") report(tab);
});
// A page that finished loading before this worker started is reported too.
chrome.tabs.query({}, (tabs) => tabs.forEach(report));
