#include "ipc/page_script.h"

namespace ipc {

// Runs first in every document. It keeps the page's objects that the
// renderer process holds in a table, turns calls of native functions into
// synchronous requests (the page's script must see their result before it
// goes on), and carries out the renderer's operations on the page.
//
// The originals of everything it relies on are taken before any page script
// runs, so a page cannot redirect its native calls.
const char kPageScript[] = R"JS((function() {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__kovrelNative')) return;
  const XHR = XMLHttpRequest, xhrOpen = XHR.prototype.open,
        xhrSend = XHR.prototype.send, xhrHeader = XHR.prototype.setRequestHeader,
        statusOf = Object.getOwnPropertyDescriptor(XHR.prototype, 'status').get,
        textOf = Object.getOwnPropertyDescriptor(XHR.prototype, 'responseText').get,
        stringify = JSON.stringify, parse = JSON.parse, define = Object.defineProperty,
        keysOf = Object.keys, ownNames = Object.getOwnPropertyNames,
        protoOf = Object.getPrototypeOf, ObjectProto = Object.prototype, isArray = Array.isArray, isInteger = Number.isInteger,
        hasOwn = Object.prototype.hasOwnProperty, apply = Reflect.apply,
        fromCharCode = String.fromCharCode, Err = Error, DateC = Date,
        MapC = Map, WeakMapC = WeakMap, ArrayBufferC = ArrayBuffer, Uint8 = Uint8Array,
        addListener = EventTarget.prototype.addEventListener, btoaF = btoa, atobF = atob;
  const settings = %SETTINGS%;
  // Taken before any page script runs and then hidden, like the rest.
  const queryBinding = typeof window.__kovrelQuery === 'function' ? window.__kovrelQuery : null;
  if (queryBinding) { try { delete window.__kovrelQuery; } catch (ignored) {} }
  const protoNameCount = ownNames(ObjectProto).length;
  const bytes = new Uint8(16);
  crypto.getRandomValues(bytes);
  let key = '';
  for (let i = 0; i < bytes.length; ++i) key += (bytes[i] + 256).toString(16).slice(1);
  const endpoint = (location.protocol === 'http:' || location.protocol === 'https:')
      ? '/__kovrel_native__' : 'http://native.kovrel.invalid/__kovrel_native__';
  const refs = new MapC(), ids = new WeakMapC();
  let nextPageId = -1;
  refs.set(0, window);
  ids.set(window, 0);
  let alive = true;

  function post(body) {
    const x = new XHR();
    apply(xhrOpen, x, ['POST', endpoint, false]);
    apply(xhrHeader, x, ['Content-Type', 'text/plain']);
    apply(xhrSend, x, [stringify(body)]);
    if (apply(statusOf, x, []) !== 200) {
      alive = false;
      throw new Err('The native side of this page is not available');
    }
    return parse(apply(textOf, x, []));
  }

  // Sent without waiting: the page goes on, and nothing comes back in the
  // answer but word that the native side is gone (|onGone| then runs). A
  // request aborted with its document says nothing.
  function postAsync(body, onGone) {
    const x = new XHR();
    apply(xhrOpen, x, ['POST', endpoint, true]);
    apply(xhrHeader, x, ['Content-Type', 'text/plain']);
    apply(addListener, x, ['load', function() {
      // 503 is the browser's word for a renderer that is gone.
      let gone = apply(statusOf, x, []) === 503;
      if (!gone) {
        try { gone = !!parse(apply(textOf, x, [])).gone; } catch (ignored) {}
      }
      if (gone) {
        alive = false;
        if (onGone) onGone();
      }
    }]);
    apply(xhrSend, x, [stringify(body)]);
  }

  // Queries and cancellations leave as protocol events when the binding is
  // there: no request crosses the network stack and nothing is answered;
  // the browser tells the page itself when the native side is gone.
  function sendQuery(body, onGone) {
    if (!queryBinding) { postAsync(body, onGone); return; }
    try {
      apply(queryBinding, window, [stringify(body)]);
    } catch (e) {
      alive = false;
      if (onGone) onGone();
    }
  }

  // The query functions of each channel. A query is numbered here and sent
  // without waiting; its callbacks stay in the page until the renderer
  // hands over an answer for its number.
  const queryChannels = new MapC();
  const maxQueryLength = 16 * 1024 * 1024;
  const notAvailable = 'The native side of this page is not available';

  function installQuery(channel, queryName, cancelName, a) {
    const pending = new MapC();
    let nextId = 0;
    queryChannels.set(channel, pending);
    const query = function(q) {
      if (!alive) throw new Err(notAvailable);
      if (arguments.length !== 1 || q === null || typeof q !== 'object' || isArray(q))
        throw new Err('Invalid arguments; expecting a single object');
      const request = q.request;
      if (typeof request !== 'string') {
        throw new Err('Invalid arguments; object member "request" is required and ' +
                      'must have type string');
      }
      const onSuccess = q.onSuccess, onFailure = q.onFailure;
      if (onSuccess !== undefined && onSuccess !== null && typeof onSuccess !== 'function')
        throw new Err('Invalid arguments; object member "onSuccess" must have type function');
      if (onFailure !== undefined && onFailure !== null && typeof onFailure !== 'function')
        throw new Err('Invalid arguments; object member "onFailure" must have type function');
      const persistent = q.persistent === true;
      const id = ++nextId;
      const entry = {s: typeof onSuccess === 'function' ? onSuccess : null,
                     f: typeof onFailure === 'function' ? onFailure : null};
      if (request.length > maxQueryLength) {
        if (entry.f) entry.f(-1, 'Request too large');
        return id;
      }
      pending.set(id, entry);
      sendQuery({k: 'q', c: key, ch: channel, id: id, r: request, p: persistent}, function() {
        if (pending.get(id) !== entry) return;
        pending.delete(id);
        if (entry.f) entry.f(-1, notAvailable);
      });
      return id;
    };
    const cancel = function(id) {
      if (arguments.length !== 1 || !isInteger(id) || id < -2147483648 || id > 2147483647)
        throw new Err('Invalid arguments; expecting a single integer');
      if (!pending.has(id)) return false;
      pending.delete(id);
      if (alive) sendQuery({k: 'qc', c: key, ch: channel, id: id});
      return true;
    };
    define(query, 'name', {value: queryName});
    define(cancel, 'name', {value: cancelName});
    define(window, queryName, Object.assign({value: query}, attrs(a)));
    define(window, cancelName, Object.assign({value: cancel}, attrs(a)));
  }

  function answerQuery(channel, id, success, keep, code, text) {
    const pending = queryChannels.get(channel);
    const entry = pending && pending.get(id);
    if (!entry) return;  // cancelled meanwhile
    if (!keep) pending.delete(id);
    // One callback that throws does not keep the answers after it from
    // their pages.
    try {
      if (success) { if (entry.s) entry.s(text); }
      else if (entry.f) entry.f(code, text);
    } catch (ignored) {}
  }

  function idOf(value) {
    let id = ids.get(value);
    if (id === undefined) {
      id = nextPageId--;
      ids.set(value, id);
      refs.set(id, value);
    } else if (!refs.has(id)) {
      refs.set(id, value);
    }
    return id;
  }

  // Page value -> description for the renderer. Objects go by reference,
  // with their own properties up to |depth| levels so that reading an
  // argument's fields costs no round trip.
  function enc(v, depth) {
    switch (typeof v) {
      case 'undefined': return ['u'];
      case 'boolean': return ['b', v];
      case 'string': return ['s', v];
      case 'number':
        if (isInteger(v) && !(v === 0 && 1 / v < 0)) {
          if (v >= -2147483648 && v <= 2147483647) return ['i', v];
          if (v >= 0 && v <= 4294967295) return ['ui', v];
        }
        return isFinite(v) ? ['d', v] : ['dn', String(v)];
      case 'bigint': return ['d', Number(v)];
      case 'symbol': return ['s', String(v)];
      case 'function': return ['r', idOf(v), 'f', typeof v.name === 'string' ? v.name : ''];
    }
    if (v === null) return ['n'];
    if (v instanceof DateC) return ['dt', v.getTime()];
    const id = idOf(v);
    if (v instanceof ArrayBufferC) return ['r', id, 'ab', v.byteLength];
    if (isArray(v)) {
      const items = [];
      if (depth > 0) for (let i = 0; i < v.length && i < 1024; ++i) items.push(enc(v[i], depth - 1));
      return ['r', id, 'a', v.length, depth > 0 && v.length <= 1024 ? items : null];
    }
    if (depth <= 0) return ['r', id, 'o', null];
    const props = [];
    const names = keysOf(v);
    if (names.length > 256) return ['r', id, 'o', null];
    for (const name of names) props.push([name, enc(v[name], depth - 1)]);
    // A plain object whose properties are all listed answers "absent" for
    // any other name without asking the page again (the usual options
    // object with optional fields).
    const proto = protoOf(v);
    const complete = (proto === ObjectProto || proto === null) &&
        ownNames(v).length === names.length &&
        ownNames(ObjectProto).length === protoNameCount;
    return complete ? ['r', id, 'o', props, 1] : ['r', id, 'o', props];
  }

  function attrs(a) {
    return {writable: !(a & 1), enumerable: !(a & 2), configurable: !(a & 4)};
  }

  // Description from the renderer -> page value.
  function dec(d) {
    switch (d[0]) {
      case 'u': return undefined;
      case 'n': return null;
      case 'b': case 'i': case 'ui': case 'd': case 's': return d[1];
      case 'dn': return Number(d[1]);
      case 'dt': return new DateC(d[1]);
      case 'r': {
        if (!refs.has(d[1])) throw new Err('The object is no longer available');
        return refs.get(d[1]);
      }
      case 'o': {
        const o = {};
        ids.set(o, d[1]);
        refs.set(d[1], o);
        for (const p of d[2]) define(o, p[0], Object.assign({value: dec(p[1])}, attrs(p[2])));
        for (const p of d[3] || []) {
          const getter = p[1] ? dec(p[1]) : undefined, setter = p[2] ? dec(p[2]) : undefined;
          define(o, p[0], {get: getter, set: setter, enumerable: !(p[3] & 2), configurable: !(p[3] & 4)});
        }
        return o;
      }
      case 'a': {
        const a = new Array(d[2].length);
        ids.set(a, d[1]);
        refs.set(d[1], a);
        for (let i = 0; i < d[2].length; ++i) a[i] = dec(d[2][i]);
        return a;
      }
      case 'f': {
        const fnId = d[2];
        const f = function() { return invoke(fnId, this, arguments); };
        define(f, 'name', {value: d[3]});
        ids.set(f, d[1]);
        refs.set(d[1], f);
        return f;
      }
      case 'ab': {
        const text = atobF(d[2]);
        const buffer = new ArrayBufferC(text.length), view = new Uint8(buffer);
        for (let i = 0; i < text.length; ++i) view[i] = text.charCodeAt(i);
        ids.set(buffer, d[1]);
        refs.set(d[1], buffer);
        return buffer;
      }
    }
    throw new Err('Unknown value from the native side');
  }

  function describe(e) {
    if (e instanceof Err || (e && typeof e.message === 'string')) {
      return {m: 'Uncaught ' + (e.name || 'Error') + ': ' + e.message,
              st: typeof e.stack === 'string' ? e.stack : ''};
    }
    let text;
    try { text = String(e); } catch (ignored) { text = 'exception'; }
    return {m: 'Uncaught ' + text, st: ''};
  }

  function run(ops) {
    let last;
    for (const op of ops) {
      const target = op.length > 1 && isArray(op[1]) ? dec(op[1]) : undefined;
      switch (op[0]) {
        case 'set': define(target, op[2], Object.assign({value: dec(op[3])}, attrs(op[4]))); last = true; break;
        case 'put': target[op[2]] = dec(op[3]); last = true; break;
        case 'get': last = target[op[2]]; break;
        case 'has': last = op[2] in target; break;
        case 'del': last = delete target[op[2]]; break;
        case 'keys': last = keysOf(target); break;
        case 'len': last = target.length; break;
        case 'call': {
          const args = [];
          for (const a of op[3]) args.push(dec(a));
          last = apply(target, op[2] ? dec(op[2]) : window, args);
          break;
        }
        case 'eval': last = (0, eval)(op[2]); break;
        case 'rel': for (const id of op[2]) if (id !== 0) refs.delete(id); last = true; break;
        case 'qfn': installQuery(op[2], op[3], op[4], op[5]); last = true; break;
        case 'qa': answerQuery(op[2], op[3], op[4], op[5], op[6], op[7]); last = true; break;
        default: throw new Err('Unknown operation from the native side');
      }
    }
    return last;
  }

  // Follows the renderer's answer to a call until it has a result: it may
  // first need things done in the page.
  function settle(r) {
    for (;;) {
      if (r.gone) throw new Err('The native side of this page is not available');
      if (r.ops) run(r.ops);
      if (r.need) {
        let out;
        try { out = {v: enc(run(r.need), 1)}; } catch (e) { out = {x: describe(e)}; }
        r = post({k: 'cont', c: key, of: r.token, r: out});
        continue;
      }
      if (hasOwn.call(r, 'x')) throw new Err(r.x);
      return hasOwn.call(r, 'v') ? dec(r.v) : undefined;
    }
  }

  function invoke(fnId, self, args) {
    if (!alive) throw new Err('The native side of this page is not available');
    const list = [];
    for (let i = 0; i < args.length; ++i) list.push(enc(args[i], 1));
    return settle(post({k: 'fn', c: key, f: fnId,
                        t: enc(self === undefined || self === null ? window : self, 0), a: list}));
  }

  function nodeInfo(node) {
    if (!node || node.nodeType !== 1) return null;
    const tag = node.tagName, type = (node.type || '').toLowerCase();
    const textTypes = ['text', 'password', 'search', 'email', 'url', 'tel', 'number',
                       'date', 'datetime-local', 'month', 'time', 'week', ''];
    let editable = !!node.isContentEditable;
    if (tag === 'TEXTAREA' || (tag === 'INPUT' && textTypes.indexOf(type) >= 0))
      editable = editable || (!node.disabled && !node.readOnly);
    const attributes = [];
    for (const a of node.attributes) attributes.push([a.name, a.value]);
    const form = ['INPUT', 'TEXTAREA', 'SELECT', 'BUTTON'].indexOf(tag) >= 0;
    return {tag: tag, name: node.nodeName, editable: editable, form: form,
            type: form ? (tag === 'TEXTAREA' ? 'textarea' : type) : '',
            value: typeof node.value === 'string' ? node.value : '', attributes: attributes};
  }

  function tell(body) {
    if (!alive) return;
    try { settle(post(body)); } catch (ignored) {}
  }

  define(window, '__kovrelNative', {value: function(givenKey, ops) {
    if (givenKey !== key) return {gone: true};
    try { return {v: enc(run(ops), 1)}; } catch (e) { return {x: describe(e)}; }
  }});

  addListener.call(document, 'focusin', function(e) {
    tell({k: 'focus', c: key, n: nodeInfo(e.target)});
  }, true);
  addListener.call(document, 'focusout', function(e) {
    if (!e.relatedTarget) tell({k: 'focus', c: key, n: null});
  }, true);
  if (settings.exceptions) {
    addListener.call(window, 'error', function(e) {
      const error = e.error;
      tell({k: 'error', c: key, m: 'Uncaught ' + (error && error.name ? error.name + ': ' + error.message : e.message),
            u: e.filename || '', l: e.lineno || 0, col: e.colno || 0,
            st: error && typeof error.stack === 'string' ? error.stack : ''});
    });
  }

  try {
    settle(post({k: 'ctx', c: key, u: location.href, main: window === window.top,
                 name: window.name}));
  } catch (e) {
    alive = false;
  }
})();)JS";

}  // namespace ipc
