// The button in each design's region that opens its code to change: it
// loads the editor's bundle (editor.js in the site, changing.js here) and
// with it the compiler only when pressed. From file://, where a browser
// starts no worker and fetches nothing, it says how to serve the page.
import { brew } from "./brew.js";
import { el, loadScript } from "./dom.js";

// The README's command that serves the built site.
export const SERVE = "python3 -m http.server --bind 127.0.0.1 -d build/web/site 8000";

// Adds the button to each design's region ({region} of `parts`, by design).
export function addChangeButtons(parts) {
  for (const [design, { region }] of Object.entries(parts)) {
    const button = el("button", { type: "button", "aria-expanded": "false" },
      `Change ${design}'s code`);
    const room = el("div", { class: "change", "data-change": design });
    const said = el("p", {});
    room.append(said);
    button.addEventListener("click", () => {
      if (location.protocol === "file:") {
        said.replaceChildren("Changing a design's code needs the page served: ",
          "a browser compiles nothing for a page opened from its file. Serve ",
          "it from the repository's root with ", el("code", {}, SERVE),
          " and open http://127.0.0.1:8000/.");
        // The page's one live region says it too.
        document.getElementById("announce").textContent = said.textContent;
        return;
      }
      said.textContent = "Loading the editor…";
      loadScript("editor.js").then(() => {
        said.textContent = "";
        brew.changing.open(design, room, button);
      }, (error) => {
        said.textContent = `The editor did not load: ${error.message}`;
      });
    });
    region.querySelector(".about").after(button, room);
  }
}
