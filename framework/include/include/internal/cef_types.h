/*
 * Defines the framework's plain value types: fixed-width integer aliases, ARGB colour macros,
 * enums for threads, processes, log severity, tri-state settings, CDM registration results,
 * network errors and JSON options, geometry structs, and the process and browser settings structs.
 * Each geometry type comes as a C struct plus a C++ class that derives from it, adding
 * zero-initialising constructors, Set and, except for CefInsets, field-wise equality. Because the
 * classes add no data, a wrapper object can be passed wherever the matching C struct is expected,
 * and the converting constructors turn the C struct back into a wrapper. In the settings structs,
 * zero or empty fields leave the engine's choice in place.
 */
#ifndef CEF_INCLUDE_INTERNAL_CEF_TYPES_H_
#define CEF_INCLUDE_INTERNAL_CEF_TYPES_H_

#include <cstddef>
#include <cstdint>

#include "include/internal/cef_string.h"

#if defined(_WIN32)
#include "include/internal/cef_types_win.h"
#endif

// Short aliases for the <cstdint> fixed-width types, so framework headers can write int64 or uint8
// without the _t suffix.
typedef int64_t int64;
typedef uint64_t uint64;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int16_t int16;
typedef uint16_t uint16;
typedef uint8_t uint8;
// Matches CefString::char_type (wchar_t), so a char16 buffer holds the same code units as
// CefString's storage.
typedef wchar_t char16;

// 32-bit ARGB colour, alpha in the top byte.
typedef uint32_t cef_color_t;

// Each getter shifts its byte down to bits 0 to 7 and masks off the rest; for 0x80FF4020, A is
// 0x80, R is 0xFF, G is 0x40 and B is 0x20.
#define CefColorGetA(color) (((color) >> 24) & 0xFF)
#define CefColorGetR(color) (((color) >> 16) & 0xFF)
#define CefColorGetG(color) (((color) >> 8) & 0xFF)
#define CefColorGetB(color) (((color) >> 0) & 0xFF)
// Every argument is cast to uint32_t and masked to 8 bits before it is shifted. An out-of-range
// component such as a red of 0x1FF therefore adds only 0xFF and cannot spill into the alpha byte,
// and shifting 0xFF left by 24 stays unsigned. Example: CefColorSetARGB(255, 0, 128, 255) gives
// 0xFF0080FF.
#define CefColorSetARGB(a, r, g, b)                                    \
  static_cast<cef_color_t>(((static_cast<uint32_t>(a) & 0xFF) << 24) | \
                           ((static_cast<uint32_t>(r) & 0xFF) << 16) | \
                           ((static_cast<uint32_t>(g) & 0xFF) << 8) |  \
                           ((static_cast<uint32_t>(b) & 0xFF) << 0))

// The framework's named threads in the browser process, and the renderer
// process's main thread.
typedef enum {
  // Runs browser callbacks and window work. The main thread unless the
  // multi-threaded message loop is used.
  TID_UI,
  // Low-priority blocking work whose result nobody waits for.
  TID_FILE_BACKGROUND,
  // Blocking work whose result the user will see soon.
  TID_FILE_USER_VISIBLE,
  // Blocking work the user is waiting for right now.
  TID_FILE_USER_BLOCKING,
  // Starts and stops child processes.
  TID_PROCESS_LAUNCHER,
  // Talks to the network and to the engine; resource factories run here.
  TID_IO,
  // The main thread of a renderer process.
  TID_RENDERER,
} cef_thread_id_t;

// Older name for the file-background thread.
#define TID_FILE TID_FILE_BACKGROUND

// C++-style alias for the thread enum, interchangeable with cef_thread_id_t.
typedef cef_thread_id_t CefThreadId;

// The values rise from DEFAULT (0) through VERBOSE (1), INFO (2), WARNING (3) and ERROR (4) to
// FATAL (5). DEBUG is not a separate level but the same value as VERBOSE. DISABLE is set to 99,
// well above FATAL.
typedef enum {
  LOGSEVERITY_DEFAULT,
  LOGSEVERITY_VERBOSE,
  LOGSEVERITY_DEBUG = LOGSEVERITY_VERBOSE,
  LOGSEVERITY_INFO,
  LOGSEVERITY_WARNING,
  LOGSEVERITY_ERROR,
  LOGSEVERITY_FATAL,
  LOGSEVERITY_DISABLE = 99
} cef_log_severity_t;

// A tri-state setting: leave the engine's choice, or force it on or off.
typedef enum {
  // STATE_DEFAULT is 0, so a zero-initialised setting already means "leave it to the engine";
  // ENABLED is 1 and DISABLED is 2.
  STATE_DEFAULT = 0,
  STATE_ENABLED,
  STATE_DISABLED,
} cef_state_t;

// PID_BROWSER is 0 and PID_RENDERER is 1.
typedef enum {
  PID_BROWSER,
  PID_RENDERER,
} cef_process_id_t;

// Result of registering a content decryption module.
typedef enum {
  // Success is 0, and the failure reasons follow as 1, 2 and 3, so any non-zero result is an
  // error.
  CEF_CDM_REGISTRATION_ERROR_NONE = 0,
  // The module's manifest or files are unusable.
  CEF_CDM_REGISTRATION_ERROR_INCORRECT_CONTENTS,
  // The module is not compatible with this engine.
  CEF_CDM_REGISTRATION_ERROR_INCOMPATIBLE,
  // This engine cannot host content decryption modules at all.
  CEF_CDM_REGISTRATION_ERROR_NOT_SUPPORTED,
} cef_cdm_registration_error_t;

// Network error codes as the engine reports them (0 is success).
typedef enum {
  // Success is 0 and every failure is negative. Names in the same hundred share a topic:
  // connection and TLS in the -100s, certificates in the -200s, URLs and HTTP in the -300s, cache
  // in the -400s, FTP in the -600s, certificate and key import in the -700s, and DNS in the -800s.
  // Numbers that are skipped, such as -28, have no name here.
  ERR_NONE = 0,
  ERR_IO_PENDING = -1,
  ERR_FAILED = -2,
  ERR_ABORTED = -3,
  ERR_INVALID_ARGUMENT = -4,
  ERR_INVALID_HANDLE = -5,
  ERR_FILE_NOT_FOUND = -6,
  ERR_TIMED_OUT = -7,
  ERR_FILE_TOO_BIG = -8,
  ERR_UNEXPECTED = -9,
  ERR_ACCESS_DENIED = -10,
  ERR_NOT_IMPLEMENTED = -11,
  ERR_INSUFFICIENT_RESOURCES = -12,
  ERR_OUT_OF_MEMORY = -13,
  ERR_UPLOAD_FILE_CHANGED = -14,
  ERR_SOCKET_NOT_CONNECTED = -15,
  ERR_FILE_EXISTS = -16,
  ERR_FILE_PATH_TOO_LONG = -17,
  ERR_FILE_NO_SPACE = -18,
  ERR_FILE_VIRUS_INFECTED = -19,
  ERR_BLOCKED_BY_CLIENT = -20,
  ERR_NETWORK_CHANGED = -21,
  ERR_BLOCKED_BY_ADMINISTRATOR = -22,
  ERR_SOCKET_IS_CONNECTED = -23,
  ERR_BLOCKED_ENROLLMENT_CHECK_PENDING = -24,
  ERR_UPLOAD_STREAM_REWIND_NOT_SUPPORTED = -25,
  ERR_CONTEXT_SHUT_DOWN = -26,
  ERR_BLOCKED_BY_RESPONSE = -27,
  ERR_CLEARTEXT_NOT_PERMITTED = -29,
  ERR_CONNECTION_CLOSED = -100,
  ERR_CONNECTION_RESET = -101,
  ERR_CONNECTION_REFUSED = -102,
  ERR_CONNECTION_ABORTED = -103,
  ERR_CONNECTION_FAILED = -104,
  ERR_NAME_NOT_RESOLVED = -105,
  ERR_INTERNET_DISCONNECTED = -106,
  ERR_SSL_PROTOCOL_ERROR = -107,
  ERR_ADDRESS_INVALID = -108,
  ERR_ADDRESS_UNREACHABLE = -109,
  ERR_SSL_CLIENT_AUTH_CERT_NEEDED = -110,
  ERR_TUNNEL_CONNECTION_FAILED = -111,
  ERR_NO_SSL_VERSIONS_ENABLED = -112,
  ERR_SSL_VERSION_OR_CIPHER_MISMATCH = -113,
  ERR_SSL_RENEGOTIATION_REQUESTED = -114,
  ERR_PROXY_AUTH_UNSUPPORTED = -115,
  ERR_CERT_ERROR_IN_SSL_RENEGOTIATION = -116,
  ERR_BAD_SSL_CLIENT_AUTH_CERT = -117,
  ERR_CONNECTION_TIMED_OUT = -118,
  ERR_HOST_RESOLVER_QUEUE_TOO_LARGE = -119,
  ERR_SOCKS_CONNECTION_FAILED = -120,
  ERR_SOCKS_CONNECTION_HOST_UNREACHABLE = -121,
  ERR_ALPN_NEGOTIATION_FAILED = -122,
  ERR_SSL_NO_RENEGOTIATION = -123,
  ERR_WINSOCK_UNEXPECTED_WRITTEN_BYTES = -124,
  ERR_SSL_DECOMPRESSION_FAILURE_ALERT = -125,
  ERR_SSL_BAD_RECORD_MAC_ALERT = -126,
  ERR_PROXY_AUTH_REQUESTED = -127,
  ERR_PROXY_CONNECTION_FAILED = -130,
  ERR_MANDATORY_PROXY_CONFIGURATION_FAILED = -131,
  ERR_PRECONNECT_MAX_SOCKET_LIMIT = -133,
  ERR_SSL_CLIENT_AUTH_PRIVATE_KEY_ACCESS_DENIED = -134,
  ERR_SSL_CLIENT_AUTH_CERT_NO_PRIVATE_KEY = -135,
  ERR_PROXY_CERTIFICATE_INVALID = -136,
  ERR_NAME_RESOLUTION_FAILED = -137,
  ERR_NETWORK_ACCESS_DENIED = -138,
  ERR_TEMPORARILY_THROTTLED = -139,
  ERR_HTTPS_PROXY_TUNNEL_RESPONSE_REDIRECT = -140,
  ERR_SSL_CLIENT_AUTH_SIGNATURE_FAILED = -141,
  ERR_MSG_TOO_BIG = -142,
  ERR_WS_PROTOCOL_ERROR = -145,
  ERR_ADDRESS_IN_USE = -147,
  ERR_SSL_HANDSHAKE_NOT_COMPLETED = -148,
  ERR_SSL_BAD_PEER_PUBLIC_KEY = -149,
  ERR_SSL_PINNED_KEY_NOT_IN_CERT_CHAIN = -150,
  ERR_CLIENT_AUTH_CERT_TYPE_UNSUPPORTED = -151,
  ERR_SSL_DECRYPT_ERROR_ALERT = -153,
  ERR_WS_THROTTLE_QUEUE_TOO_LARGE = -154,
  ERR_SSL_SERVER_CERT_CHANGED = -156,
  ERR_SSL_UNRECOGNIZED_NAME_ALERT = -159,
  ERR_SOCKET_SET_RECEIVE_BUFFER_SIZE_ERROR = -160,
  ERR_SOCKET_SET_SEND_BUFFER_SIZE_ERROR = -161,
  ERR_SOCKET_RECEIVE_BUFFER_SIZE_UNCHANGEABLE = -162,
  ERR_SOCKET_SEND_BUFFER_SIZE_UNCHANGEABLE = -163,
  ERR_SSL_CLIENT_AUTH_CERT_BAD_FORMAT = -164,
  ERR_ICANN_NAME_COLLISION = -166,
  ERR_SSL_SERVER_CERT_BAD_FORMAT = -167,
  ERR_CT_STH_PARSING_FAILED = -168,
  ERR_CT_STH_INCOMPLETE = -169,
  ERR_UNABLE_TO_REUSE_CONNECTION_FOR_PROXY_AUTH = -170,
  ERR_CT_CONSISTENCY_PROOF_PARSING_FAILED = -171,
  ERR_SSL_OBSOLETE_CIPHER = -172,
  ERR_WS_UPGRADE = -173,
  ERR_READ_IF_READY_NOT_IMPLEMENTED = -174,
  ERR_NO_BUFFER_SPACE = -176,
  ERR_SSL_CLIENT_AUTH_NO_COMMON_ALGORITHMS = -177,
  ERR_EARLY_DATA_REJECTED = -178,
  ERR_WRONG_VERSION_ON_EARLY_DATA = -179,
  ERR_TLS13_DOWNGRADE_DETECTED = -180,
  ERR_SSL_KEY_USAGE_INCOMPATIBLE = -181,
  ERR_CERT_COMMON_NAME_INVALID = -200,
  // ERR_CERT_BEGIN is only a second name for -200 and ERR_CERT_END (-218) is one past the last
  // certificate code. Because the codes descend, a certificate error is one with ERR_CERT_END <
  // code <= ERR_CERT_BEGIN. Example: -206 (ERR_CERT_REVOKED) passes the test, while -218 and -300
  // (ERR_INVALID_URL) fail it.
  ERR_CERT_BEGIN = ERR_CERT_COMMON_NAME_INVALID,
  ERR_CERT_DATE_INVALID = -201,
  ERR_CERT_AUTHORITY_INVALID = -202,
  ERR_CERT_CONTAINS_ERRORS = -203,
  ERR_CERT_NO_REVOCATION_MECHANISM = -204,
  ERR_CERT_UNABLE_TO_CHECK_REVOCATION = -205,
  ERR_CERT_REVOKED = -206,
  ERR_CERT_INVALID = -207,
  ERR_CERT_WEAK_SIGNATURE_ALGORITHM = -208,
  ERR_CERT_NON_UNIQUE_NAME = -210,
  ERR_CERT_WEAK_KEY = -211,
  ERR_CERT_NAME_CONSTRAINT_VIOLATION = -212,
  ERR_CERT_VALIDITY_TOO_LONG = -213,
  ERR_CERTIFICATE_TRANSPARENCY_REQUIRED = -214,
  ERR_CERT_SYMANTEC_LEGACY = -215,
  ERR_CERT_KNOWN_INTERCEPTION_BLOCKED = -217,
  // This is a range bound, not an error of its own; -216 is skipped, so -217 is the last
  // certificate code.
  ERR_CERT_END = -218,
  ERR_INVALID_URL = -300,
  ERR_DISALLOWED_URL_SCHEME = -301,
  ERR_UNKNOWN_URL_SCHEME = -302,
  ERR_INVALID_REDIRECT = -303,
  ERR_TOO_MANY_REDIRECTS = -310,
  ERR_UNSAFE_REDIRECT = -311,
  ERR_UNSAFE_PORT = -312,
  ERR_INVALID_RESPONSE = -320,
  ERR_INVALID_CHUNKED_ENCODING = -321,
  ERR_METHOD_NOT_SUPPORTED = -322,
  ERR_UNEXPECTED_PROXY_AUTH = -323,
  ERR_EMPTY_RESPONSE = -324,
  ERR_RESPONSE_HEADERS_TOO_BIG = -325,
  ERR_PAC_SCRIPT_FAILED = -327,
  ERR_REQUEST_RANGE_NOT_SATISFIABLE = -328,
  ERR_MALFORMED_IDENTITY = -329,
  ERR_CONTENT_DECODING_FAILED = -330,
  ERR_NETWORK_IO_SUSPENDED = -331,
  ERR_SYN_REPLY_NOT_RECEIVED = -332,
  ERR_ENCODING_CONVERSION_FAILED = -333,
  ERR_UNRECOGNIZED_FTP_DIRECTORY_LISTING_FORMAT = -334,
  ERR_NO_SUPPORTED_PROXIES = -336,
  ERR_INVALID_AUTH_CREDENTIALS = -338,
  ERR_UNSUPPORTED_AUTH_SCHEME = -339,
  ERR_ENCODING_DETECTION_FAILED = -340,
  ERR_MISSING_AUTH_CREDENTIALS = -341,
  ERR_UNEXPECTED_SECURITY_LIBRARY_STATUS = -342,
  ERR_MISCONFIGURED_AUTH_ENVIRONMENT = -343,
  ERR_UNDOCUMENTED_SECURITY_LIBRARY_STATUS = -344,
  ERR_RESPONSE_BODY_TOO_BIG_TO_DRAIN = -345,
  ERR_RESPONSE_HEADERS_MULTIPLE_CONTENT_LENGTH = -346,
  ERR_INCOMPLETE_HTTP2_HEADERS = -347,
  ERR_PAC_NOT_IN_DHCP = -348,
  ERR_RESPONSE_HEADERS_MULTIPLE_CONTENT_DISPOSITION = -349,
  ERR_RESPONSE_HEADERS_MULTIPLE_LOCATION = -350,
  ERR_HTTP2_SERVER_REFUSED_STREAM = -351,
  ERR_HTTP2_PING_FAILED = -352,
  ERR_CONTENT_LENGTH_MISMATCH = -354,
  ERR_INCOMPLETE_CHUNKED_ENCODING = -355,
  ERR_QUIC_PROTOCOL_ERROR = -356,
  ERR_RESPONSE_HEADERS_TRUNCATED = -357,
  ERR_QUIC_HANDSHAKE_FAILED = -358,
  ERR_HTTP2_INADEQUATE_TRANSPORT_SECURITY = -360,
  ERR_HTTP2_FLOW_CONTROL_ERROR = -361,
  ERR_HTTP2_FRAME_SIZE_ERROR = -362,
  ERR_HTTP2_COMPRESSION_ERROR = -363,
  ERR_PROXY_AUTH_REQUESTED_WITH_NO_CONNECTION = -364,
  ERR_HTTP_1_1_REQUIRED = -365,
  ERR_PROXY_HTTP_1_1_REQUIRED = -366,
  ERR_PAC_SCRIPT_TERMINATED = -367,
  ERR_INVALID_HTTP_RESPONSE = -370,
  ERR_CONTENT_DECODING_INIT_FAILED = -371,
  ERR_HTTP2_RST_STREAM_NO_ERROR_RECEIVED = -372,
  ERR_HTTP2_PUSHED_STREAM_NOT_AVAILABLE = -373,
  ERR_HTTP2_CLAIMED_PUSHED_STREAM_RESET_BY_SERVER = -374,
  ERR_TOO_MANY_RETRIES = -375,
  ERR_HTTP2_STREAM_CLOSED = -376,
  ERR_HTTP2_CLIENT_REFUSED_STREAM = -377,
  ERR_HTTP2_PUSHED_RESPONSE_DOES_NOT_MATCH = -378,
  ERR_CACHE_MISS = -400,
  ERR_CACHE_READ_FAILURE = -401,
  ERR_CACHE_WRITE_FAILURE = -402,
  ERR_CACHE_OPERATION_NOT_SUPPORTED = -403,
  ERR_CACHE_OPEN_FAILURE = -404,
  ERR_CACHE_CREATE_FAILURE = -405,
  ERR_CACHE_RACE = -406,
  ERR_CACHE_CHECKSUM_READ_FAILURE = -407,
  ERR_CACHE_CHECKSUM_MISMATCH = -408,
  ERR_CACHE_LOCK_TIMEOUT = -409,
  ERR_CACHE_AUTH_FAILURE_AFTER_READ = -410,
  ERR_CACHE_ENTRY_NOT_SUITABLE = -411,
  ERR_CACHE_DOOM_FAILURE = -412,
  ERR_CACHE_OPEN_OR_CREATE_FAILURE = -413,
  ERR_INSECURE_RESPONSE = -501,
  ERR_NO_PRIVATE_KEY_FOR_CERT = -502,
  ERR_ADD_USER_CERT_FAILED = -503,
  ERR_INVALID_SIGNED_EXCHANGE = -504,
  ERR_INVALID_WEB_BUNDLE = -505,
  ERR_TRUST_TOKEN_OPERATION_FAILED = -506,
  ERR_TRUST_TOKEN_OPERATION_CACHE_HIT = -507,
  ERR_FTP_FAILED = -601,
  ERR_FTP_SERVICE_UNAVAILABLE = -602,
  ERR_FTP_TRANSFER_ABORTED = -603,
  ERR_FTP_FILE_BUSY = -604,
  ERR_FTP_SYNTAX_ERROR = -605,
  ERR_FTP_COMMAND_NOT_SUPPORTED = -606,
  ERR_FTP_BAD_COMMAND_SEQUENCE = -607,
  ERR_PKCS12_IMPORT_BAD_PASSWORD = -701,
  ERR_PKCS12_IMPORT_FAILED = -702,
  ERR_IMPORT_CA_CERT_NOT_CA = -703,
  ERR_IMPORT_CERT_ALREADY_EXISTS = -704,
  ERR_IMPORT_CA_CERT_FAILED = -705,
  ERR_IMPORT_SERVER_CERT_FAILED = -706,
  ERR_PKCS12_IMPORT_INVALID_MAC = -707,
  ERR_PKCS12_IMPORT_INVALID_FILE = -708,
  ERR_PKCS12_IMPORT_UNSUPPORTED = -709,
  ERR_KEY_GENERATION_FAILED = -710,
  ERR_PRIVATE_KEY_EXPORT_FAILED = -712,
  ERR_SELF_SIGNED_CERT_GENERATION_FAILED = -713,
  ERR_CERT_DATABASE_CHANGED = -714,
  ERR_DNS_MALFORMED_RESPONSE = -800,
  ERR_DNS_SERVER_REQUIRES_TCP = -801,
  ERR_DNS_SERVER_FAILED = -802,
  ERR_DNS_TIMED_OUT = -803,
  ERR_DNS_CACHE_MISS = -804,
  ERR_DNS_SEARCH_EMPTY = -805,
  ERR_DNS_SORT_ERROR = -806,
  ERR_DNS_SECURE_RESOLVER_HOSTNAME_RESOLUTION_FAILED = -808,
} cef_errorcode_t;

// How CefParseJSON reads text: strict RFC 8259 JSON, optionally accepting
// a comma after the last element of an array or object.
typedef enum {
  // JSON_PARSER_RFC is 0, meaning no leniency.
  JSON_PARSER_RFC = 0,
  // This flag is bit 0 and can be combined with any later parser flags.
  JSON_PARSER_ALLOW_TRAILING_COMMAS = 1 << 0,
} cef_json_parser_options_t;

// How CefWriteJSON writes values; the flags combine.
typedef enum {
  // Each writer option is its own bit (1, 2 and 4), so they combine with bitwise OR; for example,
  // omitting binary values with pretty printing is 1 | 4 = 5. JSON_WRITER_DEFAULT (0) sets none of
  // them.
  JSON_WRITER_DEFAULT = 0,
  // Binary values are left out instead of failing the whole write.
  JSON_WRITER_OMIT_BINARY_VALUES = 1 << 0,
  // Doubles without a fractional part are written as integers ("1", not
  // "1.0"), so reading them back gives integers.
  JSON_WRITER_OMIT_DOUBLE_TYPE_PRESERVATION = 1 << 1,
  // One member or element a line, indented by three spaces a level.
  JSON_WRITER_PRETTY_PRINT = 1 << 2,
} cef_json_writer_options_t;

// Rectangle, point, size and range in the engine's pixel units.
typedef struct _cef_rect_t {
  // (x, y) is the top-left corner; width and height extend right and down from it.
  int x;
  int y;
  int width;
  int height;
} cef_rect_t;

typedef struct _cef_point_t {
  int x;
  int y;
} cef_point_t;

typedef struct _cef_size_t {
  int width;
  int height;
} cef_size_t;

// The struct does not check whether from is less than to; CefRange below stores both values as
// given.
typedef struct _cef_range_t {
  int from;
  int to;
} cef_range_t;

// The fields are in top, left, bottom, right order, and the CefInsets constructor and Set take
// their arguments in that same order.
typedef struct _cef_insets_t {
  int top;
  int left;
  int bottom;
  int right;
} cef_insets_t;

// A CefRect can be passed to any parameter that takes a cef_rect_t, and the converting constructor
// wraps a cef_rect_t back into a CefRect without a copy loop.
class CefRect : public cef_rect_t {
 public:
  // A default rect is all zero, so it is at the origin and IsEmpty is true.
  CefRect() : cef_rect_t{0, 0, 0, 0} {}
  CefRect(const cef_rect_t& r) : cef_rect_t(r) {}
  CefRect(int x, int y, int width, int height)
      : cef_rect_t{x, y, width, height} {}

  void Set(int x_val, int y_val, int width_val, int height_val) {
    x = x_val;
    y = y_val;
    width = width_val;
    height = height_val;
  }
  // A negative size also counts as empty; for example, width -5 with height 10 is empty.
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  // The range is half-open, so the right and bottom edges are excluded. For CefRect(10, 20, 30,
  // 40), x runs from 10 to 39 and y from 20 to 59, so point (40, 20) is outside. An empty rect
  // contains no point, because its x or y range has no values.
  bool Contains(int point_x, int point_y) const {
    return point_x >= x && point_x < x + width && point_y >= y &&
           point_y < y + height;
  }
  // All four fields are compared, so two empty rects at different origins are unequal.
  friend bool operator==(const CefRect& a, const CefRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height;
  }
  friend bool operator!=(const CefRect& a, const CefRect& b) {
    return !(a == b);
  }
};

// Same pattern as CefRect: a zero default, a converting constructor from cef_point_t, and
// field-wise equality.
class CefPoint : public cef_point_t {
 public:
  CefPoint() : cef_point_t{0, 0} {}
  CefPoint(const cef_point_t& p) : cef_point_t(p) {}
  CefPoint(int x, int y) : cef_point_t{x, y} {}
  void Set(int x_val, int y_val) {
    x = x_val;
    y = y_val;
  }
  friend bool operator==(const CefPoint& a, const CefPoint& b) {
    return a.x == b.x && a.y == b.y;
  }
  friend bool operator!=(const CefPoint& a, const CefPoint& b) {
    return !(a == b);
  }
};

// width and height are kept exactly as given; nothing clamps negative values.
class CefSize : public cef_size_t {
 public:
  CefSize() : cef_size_t{0, 0} {}
  CefSize(const cef_size_t& s) : cef_size_t(s) {}
  CefSize(int width, int height) : cef_size_t{width, height} {}
  void Set(int width_val, int height_val) {
    width = width_val;
    height = height_val;
  }
  // Uses the same test as CefRect::IsEmpty, so (0, 10) and (-1, 5) are both empty.
  bool IsEmpty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const CefSize& a, const CefSize& b) {
    return a.width == b.width && a.height == b.height;
  }
  friend bool operator!=(const CefSize& a, const CefSize& b) {
    return !(a == b);
  }
};

// from and to are stored in the order given; CefRange(5, 2) keeps from = 5 and to = 2, and
// equality compares both fields as they are.
class CefRange : public cef_range_t {
 public:
  CefRange() : cef_range_t{0, 0} {}
  CefRange(const cef_range_t& r) : cef_range_t(r) {}
  CefRange(int from, int to) : cef_range_t{from, to} {}
  void Set(int from_val, int to_val) {
    from = from_val;
    to = to_val;
  }
  friend bool operator==(const CefRange& a, const CefRange& b) {
    return a.from == b.from && a.to == b.to;
  }
  friend bool operator!=(const CefRange& a, const CefRange& b) {
    return !(a == b);
  }
};

// Unlike the other wrappers, CefInsets has no == or != operators, so insets can only be compared
// field by field.
class CefInsets : public cef_insets_t {
 public:
  CefInsets() : cef_insets_t{0, 0, 0, 0} {}
  CefInsets(const cef_insets_t& r) : cef_insets_t(r) {}
  CefInsets(int top, int left, int bottom, int right)
      : cef_insets_t{top, left, bottom, right} {}
  void Set(int top_val, int left_val, int bottom_val, int right_val) {
    top = top_val;
    left = left_val;
    bottom = bottom_val;
    right = right_val;
  }
};

// Process-wide settings handed to CefInitialize. Every field is zero or empty
// unless set; zero means "the framework's default".
struct CefSettings {
  // The member initializer sets size, so a default-constructed CefSettings already holds its own
  // byte count without the caller filling it in.
  size_t size = sizeof(CefSettings);
  // Sub-processes run without the sandbox.
  int no_sandbox = 0;
  // Executable for sub-processes; empty means this executable.
  CefString browser_subprocess_path;
  CefString framework_dir_path;
  CefString main_bundle_path;
  // Like the other int switches in this struct, 0 leaves it at the framework's default.
  int chrome_runtime = 0;
  // The framework runs its UI thread apart from the main thread.
  int multi_threaded_message_loop = 0;
  // The application pumps framework work with CefDoMessageLoopWork, asked for
  // through CefBrowserProcessHandler::OnScheduleMessagePumpWork.
  int external_message_pump = 0;
  // Starts at 0 like every other switch here; set it to a non-zero value to turn it on.
  int windowless_rendering_enabled = 0;
  // The framework ignores the process command line.
  int command_line_args_disabled = 0;
  // Profile directory; empty means a private temporary profile.
  CefString cache_path;
  // An empty path, like every empty CefString field in this struct, means the framework's default.
  CefString root_cache_path;
  CefString user_data_path;
  int persist_session_cookies = 0;
  int persist_user_preferences = 0;
  CefString user_agent;
  CefString product_version;
  CefString locale;
  // Log file; empty means standard error only.
  CefString log_file;
  // LOGSEVERITY_DEFAULT is 0, so an untouched struct leaves the log level to the framework.
  cef_log_severity_t log_severity = LOGSEVERITY_DEFAULT;
  CefString javascript_flags;
  CefString resources_dir_path;
  CefString locales_dir_path;
  int pack_loading_disabled = 0;
  // 0 is the default here, as it is for every other numeric field.
  int remote_debugging_port = 0;
  int uncaught_exception_stack_size = 0;
  int ignore_certificate_errors = 0;
  // An ARGB value that can be built with CefColorSetARGB. Because 0 means the default in this
  // struct, 0x00000000 reads as unset rather than as transparent black.
  cef_color_t background_color = 0;
  CefString accept_language_list;
  CefString application_client_id_for_file_scanning;
};

// Per-browser settings. Zero or empty fields keep the engine's default.
struct CefBrowserSettings {
  // Holds sizeof(CefBrowserSettings) from its initializer, as CefSettings::size does.
  size_t size = sizeof(CefBrowserSettings);
  // Frames per second of an off-screen browser (1 to 60; 0 means 30).
  int windowless_frame_rate = 0;

  // Empty font families keep the engine's default family.
  CefString standard_font_family;
  CefString fixed_font_family;
  CefString serif_font_family;
  CefString sans_serif_font_family;
  CefString cursive_font_family;
  CefString fantasy_font_family;
  // A size of 0 keeps the engine's default.
  int default_font_size = 0;
  int default_fixed_font_size = 0;
  int minimum_font_size = 0;
  int minimum_logical_font_size = 0;
  CefString default_encoding;

  // Every cef_state_t field starts at STATE_DEFAULT (0). Set it to STATE_ENABLED or STATE_DISABLED
  // only to force a feature on or off.
  cef_state_t remote_fonts = STATE_DEFAULT;
  cef_state_t javascript = STATE_DEFAULT;
  cef_state_t javascript_close_windows = STATE_DEFAULT;
  cef_state_t javascript_access_clipboard = STATE_DEFAULT;
  cef_state_t javascript_dom_paste = STATE_DEFAULT;
  cef_state_t plugins = STATE_DEFAULT;
  cef_state_t universal_access_from_file_urls = STATE_DEFAULT;
  cef_state_t file_access_from_file_urls = STATE_DEFAULT;
  cef_state_t web_security = STATE_DEFAULT;
  cef_state_t image_loading = STATE_DEFAULT;
  cef_state_t image_shrink_standalone_to_fit = STATE_DEFAULT;
  cef_state_t text_area_resize = STATE_DEFAULT;
  cef_state_t tab_to_links = STATE_DEFAULT;
  cef_state_t local_storage = STATE_DEFAULT;
  cef_state_t databases = STATE_DEFAULT;
  cef_state_t application_cache = STATE_DEFAULT;
  cef_state_t webgl = STATE_DEFAULT;

  // Page background before content paints; 0 keeps the engine's default.
  cef_color_t background_color = 0;
  // An empty list keeps the default, as the struct comment says for empty fields; this field sits
  // beside the one of the same name in CefSettings.
  CefString accept_language_list;
};

#endif  // CEF_INCLUDE_INTERNAL_CEF_TYPES_H_
