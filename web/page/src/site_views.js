// The site's views.js, which the page loads after its first answer: the
// views started on the page's modules, and shown each drink from then on.
import { brew } from "./brew.js";
import { startViews } from "./views.js";

brew.views = startViews(brew);
