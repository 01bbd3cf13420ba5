// What the renderer process and the script at the start of every document
// say to each other, as typed values. The page's native calls reach the
// renderer as a PageRequest, the renderer answers with a PageAnswer, and
// work it wants done in the page travels as PageOps whose result comes back
// as a PageOutcome. Script values cross both ways as PageValues.
//
// page_protocol_codec.h turns these into the page script's JSON; nothing
// here depends on that form.

#ifndef KOVREL_FRAMEWORK_IPC_PAGE_PROTOCOL_H_
#define KOVREL_FRAMEWORK_IPC_PAGE_PROTOCOL_H_

#include <string>
#include <utility>
#include <vector>

namespace ipc {

struct PageProperty;
struct PageAccessor;

// A script value as described for the other side.
struct PageValue {
  enum class Type {
    kUndefined,
    kNull,
    kBool,
    kInt,
    kUInt,
    kDouble,  // NaN and the infinities included
    kDate,    // |number|: milliseconds since the epoch
    kString,
    // An object the page already holds, by its number there. From the page
    // it comes with what the page showed of it (below); to the page only
    // the number goes.
    kPageObject,
    // Objects of the renderer moving into the page with their contents;
    // |id| is the number the page files them under from then on.
    kNewFunction,
    kNewArray,
    kNewArrayBuffer,
    kNewObject,
  };
  // What a kPageObject is in the page.
  enum class ObjectKind { kObject, kArray, kFunction, kArrayBuffer };

  Type type = Type::kUndefined;
  bool boolean = false;
  // Numbers and dates; the length of a page array or array buffer.
  double number = 0;
  // Strings; a function's name; a new array buffer's bytes.
  std::string text;

  long long id = 0;
  // kPageObject: whether this is the page's description (with the kind)
  // rather than a bare reference; whether it shows the contents (the
  // snapshot), and for a plain object whether it lists every own property.
  bool from_page = false;
  ObjectKind object_kind = ObjectKind::kObject;
  bool described = false;
  bool complete = false;
  int function_id = 0;  // kNewFunction: the number the page's stub calls
  // Array elements (the page's snapshot, or a new array's contents).
  std::vector<PageValue> items;
  // Plain properties (the page's snapshot, or a new object's contents).
  std::vector<PageProperty> properties;
  // Properties served by native getters and setters (new objects only).
  std::vector<PageAccessor> accessors;

  static PageValue Undefined() { return PageValue(); }
  static PageValue Of(Type type) {
    PageValue value;
    value.type = type;
    return value;
  }
  // A reference to an object the page holds (0 is its window).
  static PageValue Reference(long long id) {
    PageValue value = Of(Type::kPageObject);
    value.id = id;
    return value;
  }
};

struct PageProperty {
  std::string name;
  PageValue value;
  int attributes = 0;  // V8_PROPERTY_ATTRIBUTE_* bits
};

struct PageAccessor {
  std::string name;
  PageValue getter;
  PageValue setter;
  int attributes = 0;
};

// One piece of work on an object of the page (|target| is its number);
// ops run in order and the last one's result is the outcome.
struct PageOp {
  enum class Verb {
    kDefine,   // define |name| as |value| with |attributes|
    kPut,      // assign |value| at |index|
    kGet,      // read |name| or |index|
    kHas,      // |name| or |index| in the object
    kDelete,   // delete |name| or |index|
    kKeys,     // the own enumerable names
    kLength,   // the length
    kCall,     // call the target with |self| (window when absent) and
               // |arguments|
    kEval,     // run |code| as the document's script
    kRelease,  // forget the page's objects |released|
    // Define the query functions |name| and |cancel_name| on the window
    // with |attributes|; their queries carry |channel|.
    kQueryFunctions,
    // Hand the answer to query |query_id| of |channel| to the page's
    // callbacks: |text| for a success, |error_code| and |text| for a
    // failure; the page forgets the query unless |keep|.
    kQueryAnswer,
  };

  Verb verb = Verb::kGet;
  long long target = 0;
  bool by_index = false;  // |index| instead of |name|
  std::string name;
  int index = 0;
  PageValue value;
  int attributes = 0;
  bool has_self = false;
  PageValue self;
  std::vector<PageValue> arguments;
  std::string code;
  std::vector<long long> released;
  // kQueryFunctions and kQueryAnswer.
  int channel = 0;
  std::string cancel_name;
  int query_id = 0;
  bool success = false;
  bool keep = false;
  int error_code = 0;
  std::string text;
};

using PageOps = std::vector<PageOp>;

// What running ops in the page came to.
struct PageOutcome {
  enum class State { kValue, kThrew, kGone };
  State state = State::kGone;
  PageValue value;        // kValue
  std::string exception;  // kThrew: the message the page gave
  std::string stack;      // kThrew: the page's stack text, if any
};

// An element of the page as the page reported it.
struct PageNode {
  std::string tag;
  std::string name;
  bool editable = false;
  bool form_control = false;
  std::string form_type;
  std::string value;
  std::vector<std::pair<std::string, std::string>> attributes;
};

// A request the page's script made of the renderer.
struct PageRequest {
  enum class Kind {
    kUnknown,   // a kind this renderer does not serve
    kContext,   // a new document announces itself
    kContinue,  // the result of ops the renderer needed done
    kFunction,  // a native function was called
    kFocus,     // the focused element changed
    kError,     // an uncaught exception
    // A query function was called; the page numbered the query itself and
    // does not wait for this request's answer.
    kQuery,
    kCancelQuery,  // the page cancelled one of its queries
  };

  Kind kind = Kind::kUnknown;
  std::string key;  // the document's secret

  // kContinue
  int token = 0;
  PageOutcome outcome;
  // kFunction
  int function_id = 0;
  PageValue self;
  std::vector<PageValue> arguments;
  // kFocus: none when nothing, or no element, has the focus.
  bool has_node = false;
  PageNode node;
  // kError
  std::string message;
  std::string url;
  int line = 0;
  int column = 0;
  std::string stack;
  // kQuery and kCancelQuery (|message| carries a query's request text).
  int channel = 0;
  int query_id = 0;
  bool persistent = false;
};

// The renderer's answer to a PageRequest.
struct PageAnswer {
  // The renderer no longer serves this document.
  bool gone = false;
  // The native function threw |exception|.
  bool threw = false;
  std::string exception;
  // The native function's result.
  bool has_value = false;
  PageValue value;
  // Not done yet: the renderer needs |need| run first, the result to come
  // back as a continuation carrying |token|.
  bool has_need = false;
  PageOps need;
  int token = 0;
  // Work queued for the page that runs before it reads the rest.
  PageOps ops;

  static PageAnswer Gone() {
    PageAnswer answer;
    answer.gone = true;
    return answer;
  }
  static PageAnswer Threw(std::string exception) {
    PageAnswer answer;
    answer.threw = true;
    answer.exception = std::move(exception);
    return answer;
  }
  static PageAnswer Value(PageValue value) {
    PageAnswer answer;
    answer.has_value = true;
    answer.value = std::move(value);
    return answer;
  }
};

}  // namespace ipc

#endif  // KOVREL_FRAMEWORK_IPC_PAGE_PROTOCOL_H_
