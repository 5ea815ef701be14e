// The test writes config.json beside this file: the native host's name, the bridge
// server's address, which changes with every run, and the page to open.
const config = fetch(chrome.runtime.getURL("config.json")).then((response) => response.json());
let sequence = 0;

async function report(href, title) {
  const url = new URL(href);
  if (url.protocol !== "http:" && url.protocol !== "https:") return;
  const { nativeHost, bridgeURL } = await config;
  // Chromium-family extensions call themselves "Chrome", the name the application's
  // browser gate expects while Chromium or Chrome is in front.
  const message = {
    type: "active_page",
    browser: "Chrome",
    domain: url.hostname,
    urlScheme: url.protocol.slice(0, -1),
    href,
    title,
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

// Each page reports its own load (page.js); the address is the one the browser gives for
// the sending frame, not one the page could make up.
chrome.runtime.onMessage.addListener((message, sender) => {
  if (message?.type === "page_loaded" && sender.tab && sender.frameId === 0) report(sender.url, message.title);
});

// The page is opened only now, with the extension installed and this worker running. A
// page the browser loads while it is still installing the extension gets no content script
// and its tab events are lost, so whether it is seen would depend on timing.
chrome.runtime.onInstalled.addListener(async () => {
  const { page } = await config;
  if (page) chrome.tabs.create({ url: page });
});
