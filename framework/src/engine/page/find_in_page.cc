/*
 * Builds JavaScript expressions for find in page. FindExpression appends a call to a script that
 * counts matches in the body's text and moves the page's selection to the next or previous match
 * with window.find. That script returns the count, the active match's index and its rectangle.
 * StopExpression resets the page-side state that both share, so a find after a stop starts again
 * from the first match.
 */
#include "engine/page/find_in_page.h"

#include "cdp/runtime.h"

namespace engine {
namespace find_in_page {

namespace {

// The search state lives in the page (a fresh document starts over) under
// a name that is neither enumerable nor writable by accident.
const char kFindScript[] = R"JS(((text, forward, matchCase, findNext) => {
  let state = window.__kovrelFind;
  if (!state) {
    state = {key: '', active: 0};
    Object.defineProperty(window, '__kovrelFind', {value: state});
  }
  const body = document.body;
  if (!body || !text) return {count: 0, active: 0, rect: [0, 0, 0, 0]};
  const hay = matchCase ? body.innerText : body.innerText.toLowerCase();
  const needle = matchCase ? text : text.toLowerCase();
  let count = 0;
  for (let i = hay.indexOf(needle); i >= 0; i = hay.indexOf(needle, i + needle.length))
    ++count;
  const key = (matchCase ? '1' : '0') + text;
  if (!findNext || state.key !== key) {
    state.key = key;
    state.active = 0;
    getSelection().removeAllRanges();
  }
  const found = count > 0 && window.find(text, matchCase, !forward, true, false, false, false);
  if (!found) return {count: count, active: 0, rect: [0, 0, 0, 0]};
  state.active = forward ? (state.active % count) + 1
                         : (state.active <= 1 ? count : state.active - 1);
  let rect = [0, 0, 0, 0];
  const selection = getSelection();
  if (selection.rangeCount) {
    const r = selection.getRangeAt(0).getBoundingClientRect();
    rect = [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)];
  }
  return {count: count, active: state.active, rect: rect};
}))JS";

}  // namespace

// Matches are counted without overlap, so "aa" in "aaa" counts once. For "ab" in "abab" the count
// is 2: forward finds give active 1, 2, 1, and backward from 1 gives 2. A new text, a change of
// case matching, or find_next false restart from 0. The text goes through ScriptStringLiteral so
// that quotes in it cannot end the argument.
std::string FindExpression(const std::string& text,
                           bool forward,
                           bool match_case,
                           bool find_next) {
  return std::string(kFindScript) + "(" +
         cdp::runtime::ScriptStringLiteral(text) + ", " +
         (forward ? "true" : "false") + ", " + (match_case ? "true" : "false") +
         ", " + (find_next ? "true" : "false") + ")";
}

// Clearing the key makes the next FindExpression start a new search even with find_next. The
// selection is kept unless |clear_selection|, and nothing happens when no find has run in this
// document.
std::string StopExpression(bool clear_selection) {
  return std::string(
             "(() => { if (window.__kovrelFind) { "
             "window.__kovrelFind.key = ''; "
             "window.__kovrelFind.active = 0; } ") +
         (clear_selection ? "getSelection().removeAllRanges(); " : "") + "})()";
}

}  // namespace find_in_page
}  // namespace engine
