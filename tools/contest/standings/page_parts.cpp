/*
 * Writes the JavaScript through which a standings page loads its matrix rows and contestant sheets
 * from files beside it. The fragments of the parts must go through RunId::AddPart first, since
 * RunId::Text then gives the id for the file names (PartFileName), the files' content (PartScript)
 * and the page's loader (PartsLoaderScript). In the browser the loader adds a script element per
 * part, and that file calls standingsPart, which inserts the fragments only when the id is the
 * page's own. IsPartFileName recognizes such names and gives back their run id.
 */
#include "tools/contest/standings/page_parts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace contest {

namespace {

// The width in the format string of RunId::Text has to agree with this, or IsPartFileName no
// longer knows the names.
constexpr std::size_t kRunDigits = 16;

// Lower case only, as RunId::Text writes its digits.
bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Quotes text so that the browser reads it back unchanged: a backslash, a backtick and a `$`
// before `{` get a backslash, while a line feed or a lone `$` can stand. For example, ${b} becomes
// \${b} between the backticks.
std::string TemplateLiteral(std::string_view text) {
  std::string literal = "`";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' || c == '`' || (c == '$' && i + 1 < text.size() && text[i + 1] == '{')) {
      literal += '\\';
    }
    if (c == '\r') {
      literal += "\\r";  // a template literal reads a bare CR as LF
      continue;
    }
    literal += c;
  }
  return literal + "`";
}

// Loads the matrix and the sheets from the part files beside the page when the jury opens them:
// by a button, by a link to a sheet (the address's #contestant-...), or all at once to be
// printed. A part is taken only from the file of its name, with this page's run id inside.
// Scripts added in order run in that order, so the matrix's rows come in the ranked order.
constexpr const char* kLoaderScript = R"(
(function (folder, run, sheetsPerPart, sheetParts, matrixParts, contestants) {
  var loads = {};
  var delivered = {};
  function fileOf(kind, number) { return kind + '-' + run + '-' + number + '.js'; }
  function placeOf(kind, number) {
    return document.getElementById(kind === 'sheets' ? 'sheets-' + number : 'overview-load');
  }
  function failed(kind, number, text) {
    var note = document.createElement('p');
    note.className = 'part-error';
    note.textContent = text;
    placeOf(kind, number).appendChild(note);
  }
  function load(kind, number) {
    var file = fileOf(kind, number);
    if (loads[file]) return loads[file];
    var button = placeOf(kind, number).querySelector('button[data-part]');
    if (button) button.parentNode.remove();
    loads[file] = new Promise(function (resolve) {
      var script = document.createElement('script');
      script.async = false;
      script.src = folder + file;
      script.onload = function () {
        if (!delivered[file]) {
          failed(kind, number, folder + file + ' was not written with this page: write the ' +
                 'standings again.');
        }
        resolve();
      };
      script.onerror = function () {
        failed(kind, number, 'Cannot read ' + folder + file + ': the folder ' + folder +
               ' must stay beside the page.');
        resolve();
      };
      document.head.appendChild(script);
    });
    return loads[file];
  }
  function printSheet(section) {
    document.body.classList.add('print-one');
    section.classList.add('printing');
    window.addEventListener('afterprint', function done() {
      document.body.classList.remove('print-one');
      section.classList.remove('printing');
      window.removeEventListener('afterprint', done);
    });
    window.print();
  }
  function addPrintButton(section) {
    var tools = document.createElement('p');
    tools.className = 'screen-only sheet-tools';
    var button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Print this sheet';
    button.addEventListener('click', function () { printSheet(section); });
    tools.appendChild(button);
    section.parentNode.insertBefore(tools, section);
  }
  window.standingsPart = function (id, kind, number, fragments) {
    var file = fileOf(kind, number);
    if (id !== run || !(file in loads) || delivered[file]) return;
    delivered[file] = true;
    if (kind === 'matrix') {
      var bodies = document.querySelectorAll('#overview table.overview tbody');
      fragments.forEach(function (rows, part) { bodies[part].insertAdjacentHTML('beforeend', rows); });
      return;
    }
    var place = placeOf(kind, number);
    place.insertAdjacentHTML('beforeend', fragments.join(''));
    place.querySelectorAll('section.contestant').forEach(addPrintButton);
  };
  function loadMatrix() {
    document.getElementById('overview').hidden = false;
    var loading = [];
    for (var number = 1; number <= matrixParts; ++number) loading.push(load('matrix', number));
    return Promise.all(loading);
  }
  function loadAll() {
    var loading = [loadMatrix()];
    for (var number = 1; number <= sheetParts; ++number) loading.push(load('sheets', number));
    return Promise.all(loading);
  }
  function showHash() {
    var match = /^#contestant-([0-9]+)(-|$)/.exec(location.hash);
    if (!match || Number(match[1]) < 1 || Number(match[1]) > contestants) return;
    var id = location.hash.slice(1);
    load('sheets', Math.floor((Number(match[1]) - 1) / sheetsPerPart) + 1).then(function () {
      var target = document.getElementById(id);
      if (target) target.scrollIntoView();
    });
  }
  document.addEventListener('click', function (event) {
    var button = event.target.closest('button');
    if (!button) return;
    var part = button.getAttribute('data-part');
    if (part === 'matrix') loadMatrix();
    else if (part) load('sheets', Number(part.slice(7)));
    else if (button.id === 'show-all') loadAll();
    else if (button.id === 'print-all') loadAll().then(function () { window.print(); });
  });
  window.addEventListener('hashchange', showHash);
  showHash();
})
)";

}  // namespace

// The loader's fileOf puts the same name together in the browser, and IsPartFileName takes it
// apart, so the three must change together.
std::string PartFileName(std::string_view kind, std::string_view run, std::size_t number) {
  return std::string(kind) + "-" + std::string(run) + "-" + std::to_string(number) + ".js";
}

// Sets `run` only when the whole name fits; otherwise the caller's string is left as it was.
bool IsPartFileName(std::string_view name, std::string& run) {
  // The temporary file of a write is the final name followed by ".tmp-" and six characters.
  if (const std::size_t tmp = name.rfind(".js.tmp-");
      tmp != std::string_view::npos && name.size() == tmp + 14) {
    // The 14 is the eight bytes of `.js.tmp-` and the six after them; keeping 3 leaves the name
    // ending in `.js`.
    name = name.substr(0, tmp + 3);
  }
  std::string_view rest;
  for (std::string_view kind : {kMatrixPart, kSheetsPart}) {
    if (name.size() > kind.size() && name.starts_with(kind) && name[kind.size()] == '-') {
      rest = name.substr(kind.size() + 1);
    }
  }
  // The length check comes first so that index 16 exists; when no kind matched, rest is empty and
  // fails here.
  if (rest.size() < kRunDigits + 1 || rest[kRunDigits] != '-' || !rest.ends_with(".js")) {
    return false;
  }
  if (!std::all_of(rest.begin(), rest.begin() + kRunDigits, IsHex)) return false;
  // The `-` at index 16 and the closing `.js` cannot overlap, so rest has at least 20 bytes here
  // and the subtraction cannot wrap. At 21 bytes it leaves one digit; at 20 the number is empty,
  // which AllDigits refuses.
  if (!AllDigits(rest.substr(kRunDigits + 1, rest.size() - kRunDigits - 4))) return false;
  run = std::string(rest.substr(0, kRunDigits));
  return true;
}

// Xor and multiplication make the order of the bytes matter: {"ab"} feeds a, b, 0, 1, but {"a",
// "b"} feeds a, 0, b, 0, 1. Fragments are hashed, not finished scripts, since those hold the id
// themselves.
void RunId::AddPart(const std::vector<std::string>& fragments) {
  // A mark after each fragment and another after each part, so that where one ends counts.
  auto add = [this](unsigned char byte) { hash_ = (hash_ ^ byte) * 0x100000001b3u; };
  for (const std::string& fragment : fragments) {
    for (char c : fragment) add(static_cast<unsigned char>(c));
    add(0);
  }
  add(1);
}

// Covers the parts added so far, so take it after the last one. Leading zeros are kept, which
// gives 16 digits for any hash; the buffer's extra byte is for the terminator.
std::string RunId::Text() const {
  char id[kRunDigits + 1];
  std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(hash_));
  return id;
}

// The script is one call of standingsPart, which ignores it unless the id is the page's, the
// loader asked for this file and it was not delivered before. Matrix fragment i goes into the i-th
// table body, so their order and count must fit the page; sheet fragments are joined in one place.
std::string PartScript(std::string_view kind, std::string_view run, std::size_t number,
                       const std::vector<std::string>& fragments) {
  std::string script = "standingsPart(\"" + std::string(run) + "\", \"" + std::string(kind) +
                       "\", " + std::to_string(number) + ", [";
  for (std::size_t i = 0; i < fragments.size(); ++i) {
    script += (i == 0 ? "" : ",\n") + TemplateLiteral(fragments[i]);
  }
  return script + "]);\n";
}

// The loader text ends as a function expression and the arguments added here call it, so they must
// keep the order of its parameters. The strings are quoted without escaping, which a run id of hex
// digits allows. sheets_per_part must be the split the sheets were written with: at 20, the
// address of contestant 41 loads part floor(40 / 20) + 1 = 3.
std::string PartsLoaderScript(std::string_view run, std::size_t sheets_per_part,
                              std::size_t sheet_parts, std::size_t matrix_parts,
                              std::size_t contestants) {
  return kLoaderScript +
         ("('" + std::string(kPagePartsFolder) + "/', '" + std::string(run) + "', " +
          std::to_string(sheets_per_part) + ", " + std::to_string(sheet_parts) + ", " +
          std::to_string(matrix_parts) + ", " + std::to_string(contestants) + ");\n");
}

}  // namespace contest
