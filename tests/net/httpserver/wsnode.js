// WebSocket client of the local server with npm's ws: the texts pushed on a path, then the refusal of a
// foreign origin. Prints one line for each.
const WebSocket = require("ws");
const port = process.argv[2];
const sizes = [5, 125, 126, 65535, 70000];

function expected(n) {
  let text = "";
  for (let i = 0; i < n; i++) text += String.fromCharCode(97 + (i % 26));
  return text;
}

function receive() {
  return new Promise((resolve) => {
    const ws = new WebSocket(`ws://127.0.0.1:${port}/any/path`);
    const got = [];
    ws.on("message", (data) => {
      got.push(data.toString("latin1"));
      if (got.length === sizes.length) {
        const same = got.every((text, i) => text === expected(sizes[i]));
        console.log(got.map((t) => t.length).join(" ") + (same ? " same" : " differ"));
        ws.close();
      }
    });
    ws.on("close", resolve);
    ws.on("error", (e) => { console.log("error " + e.message); resolve(); });
  });
}

function foreign() {
  return new Promise((resolve) => {
    const ws = new WebSocket(`ws://127.0.0.1:${port}/`, { origin: "http://127.0.0.2:8000" });
    ws.on("open", () => { console.log("foreign origin: accepted"); ws.close(); resolve(); });
    ws.on("unexpected-response", (request, response) => {
      console.log("foreign origin: " + response.statusCode);
      request.destroy();
      resolve();
    });
    ws.on("error", () => resolve());
  });
}

receive().then(foreign);
