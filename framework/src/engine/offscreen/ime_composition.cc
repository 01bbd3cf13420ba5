#include "engine/offscreen/ime_composition.h"

#include <cmath>

#include "cdp/input.h"
#include "cdp/runtime.h"

namespace engine {

using devtools::Json;

namespace {

// Where the composed characters are, in the page's CSS pixels of the
// viewport: (composed text, caret within the composition) -> a promise of
// JSON text {from, to, rects: [[x, y, width, height], …]}, or "" when the
// focus is in no text. A text field draws its text in its own inner box,
// which the page cannot measure, so a hidden copy of the field with the
// same font, padding, border and scroll offset stands in for it.
// The composition reaches the page on another path than this script, which
// may run first and would measure the text before it; so the script waits
// (briefly) until the field holds the composed text where it measures.
const char kBoundsScript[] = R"JS((function(text, caret) {
  var length = text.length;
  // |exact|: only once the field holds the composed text; null before.
  function measure(exact) {
    var el = document.activeElement;
    while (el && el.shadowRoot && el.shadowRoot.activeElement)
      el = el.shadowRoot.activeElement;
    var rects = [], from = 0;
    function box(r) {
      rects.push([r.left, r.top, r.width, r.height]);
    }
    if (el && (el.tagName == 'INPUT' || el.tagName == 'TEXTAREA') &&
        typeof el.selectionStart == 'number') {
      from = Math.max(0, el.selectionStart - caret);
      var style = getComputedStyle(el), at = el.getBoundingClientRect();
      var copy = document.createElement('div');
      ['fontFamily', 'fontSize', 'fontWeight', 'fontStyle', 'fontVariant',
       'letterSpacing', 'wordSpacing', 'textTransform', 'textIndent',
       'textAlign', 'direction', 'tabSize', 'lineHeight', 'boxSizing',
       'paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft',
       'borderTopWidth', 'borderRightWidth', 'borderBottomWidth',
       'borderLeftWidth'].forEach(function(p) { copy.style[p] = style[p]; });
      copy.style.position = 'fixed';
      copy.style.left = at.left + 'px';
      copy.style.top = at.top + 'px';
      copy.style.width = at.width + 'px';
      copy.style.height = at.height + 'px';
      copy.style.boxSizing = 'border-box';
      copy.style.borderStyle = 'solid';
      copy.style.borderColor = 'transparent';
      copy.style.overflow = 'hidden';
      copy.style.visibility = 'hidden';
      copy.style.pointerEvents = 'none';
      if (el.tagName == 'INPUT') {
        copy.style.whiteSpace = 'pre';
        // A single-line field centres its line.
        var inner = at.height - parseFloat(style.paddingTop) -
            parseFloat(style.paddingBottom) - parseFloat(style.borderTopWidth) -
            parseFloat(style.borderBottomWidth);
        copy.style.lineHeight = Math.max(0, inner) + 'px';
      } else {
        copy.style.whiteSpace = 'pre-wrap';
        copy.style.overflowWrap = 'break-word';
      }
      var value = el.value;
      if (exact && value.slice(from, from + length) != text) return null;
      copy.appendChild(document.createTextNode(value.slice(0, from)));
      var spans = [];
      for (var i = from; i < Math.min(value.length, from + length); ++i) {
        var span = document.createElement('span');
        span.textContent = value[i];
        copy.appendChild(span);
        spans.push(span);
      }
      copy.appendChild(document.createTextNode(value.slice(from + length)));
      document.documentElement.appendChild(copy);
      copy.scrollTop = el.scrollTop;
      copy.scrollLeft = el.scrollLeft;
      spans.forEach(function(s) { box(s.getBoundingClientRect()); });
      copy.remove();
    } else {
      var sel = getSelection();
      if (!sel || !sel.rangeCount || !sel.focusNode ||
          sel.focusNode.nodeType != Node.TEXT_NODE)
        return '';
      var node = sel.focusNode;
      from = Math.max(0, sel.focusOffset - caret);
      if (exact && node.data.slice(from, from + length) != text) return null;
      for (var j = from; j < Math.min(node.length, from + length); ++j) {
        var range = document.createRange();
        range.setStart(node, j);
        range.setEnd(node, j + 1);
        box(range.getBoundingClientRect());
      }
    }
    return JSON.stringify({from: from, to: from + rects.length, rects: rects});
  }
  return new Promise(function(done) {
    var tries = 0;
    (function attempt() {
      // A page that changes the composed text itself never shows it as
      // sent; its field is then measured as it is.
      var answer = measure(++tries < 50);
      if (answer !== null) return done(answer);
      setTimeout(attempt, 10);
    })();
  });
}))JS";

// The framework's "no range" is 0xFFFFFFFF in both ends, which reads as
// negative here.
bool IsSet(const CefRange& range) {
  return range.from >= 0 && range.to >= range.from;
}

int Utf16Length(const CefString& text) {
  return static_cast<int>(text.ToWString().size());
}

}  // namespace

void ImeComposition::Set(const CefString& text,
                         const CefRange& replacement,
                         const CefRange& selection) {
  cdp::input::ImeSetComposition command;
  command.text = text.ToString();
  // A caret the input method leaves unset stands at the composition's end.
  const int length = Utf16Length(text);
  command.selection_start = IsSet(selection) ? selection.from : length;
  command.selection_end = IsSet(selection) ? selection.to : length;
  if (IsSet(replacement)) {
    command.replacement_start = replacement.from;
    command.replacement_end = replacement.to;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    composing_ = command.text;
  }
  host_->session().Send(command);
  if (!command.text.empty())
    ReportBounds(command.text, command.selection_start);
}

void ImeComposition::Commit(const CefString& text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    composing_.clear();
  }
  host_->session().Send(cdp::input::InsertText{text.ToString()});
}

void ImeComposition::Finish() {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    text.swap(composing_);
  }
  // Inserting the composed text in place of the composition is what
  // finishing it means to the page.
  if (!text.empty())
    host_->session().Send(cdp::input::InsertText{text});
}

void ImeComposition::Cancel() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    composing_.clear();
  }
  host_->session().Send(cdp::input::ImeSetComposition{"", 0, 0});
}

void ImeComposition::Interrupted() {
  std::lock_guard<std::mutex> lock(mutex_);
  composing_.clear();
}

void ImeComposition::ReportBounds(const std::string& text,
                                  int selection_start) {
  cdp::runtime::Evaluate evaluate;
  evaluate.expression = std::string(kBoundsScript) + "(" +
                        cdp::runtime::ScriptStringLiteral(text) + "," +
                        std::to_string(selection_start) + ")";
  evaluate.return_by_value = true;
  evaluate.await_promise = true;
  evaluate.silent = true;
  PageHost* host = host_;
  CefRefPtr<CefBrowser> keep = host_->browser();
  host_->session().Send(
      evaluate, [this, host, text,
                 keep](const cdp::Response<cdp::runtime::EvaluateResult>& r) {
        if (!r.ok || !r.result.result.value_is_string)
          return;
        {
          // The page may have waited for the text; a composition that has
          // moved on since has its own answer coming, and a stale one
          // arriving after it would misplace the candidate window.
          std::lock_guard<std::mutex> lock(mutex_);
          if (composing_ != text)
            return;
        }
        CefRange range;
        std::vector<CefRect> bounds;
        if (!ParseBounds(r.result.result.value, metrics_->zoom_factor(),
                         &range, &bounds)) {
          return;
        }
        host->PostUi([host, range, bounds] {
          if (host->closed())
            return;
          if (CefRefPtr<CefRenderHandler> handler = host->handlers().render())
            handler->OnImeCompositionRangeChanged(host->browser(), range,
                                                  bounds);
        });
      });
}

// static
bool ImeComposition::ParseBounds(const std::string& answer,
                                 double zoom_factor,
                                 CefRange* range,
                                 std::vector<CefRect>* bounds) {
  Json json = Json::parse(answer, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object())
    return false;
  auto from = json.find("from");
  auto rects = json.find("rects");
  if (from == json.end() || !from->is_number_integer() || *from < 0 ||
      rects == json.end() || !rects->is_array()) {
    return false;
  }
  bounds->clear();
  for (const Json& rect : *rects) {
    if (!rect.is_array() || rect.size() != 4)
      return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
      if (!rect[i].is_number() || !std::isfinite(rect[i].get<double>()))
        return false;
      // The page counts in its own pixels, the view in zoomed ones.
      v[i] = rect[i].get<double>() * zoom_factor;
    }
    const int x = static_cast<int>(std::floor(v[0]));
    const int y = static_cast<int>(std::floor(v[1]));
    bounds->push_back(CefRect(x, y,
                              static_cast<int>(std::ceil(v[0] + v[2])) - x,
                              static_cast<int>(std::ceil(v[1] + v[3])) - y));
  }
  const int start = from->get<int>();
  *range = CefRange(start, start + static_cast<int>(bounds->size()));
  return true;
}

}  // namespace engine
