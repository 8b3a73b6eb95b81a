#!/usr/bin/env python3
"""Builds data/Syntax/css.json, the CSS completion data, from Debian's node-mdn-data package.

    apt-get install -y node-mdn-data
    python3 scripts/make-css-json.py [MDN_DATA_DIR] [OUTPUT]

The result has the shape the editor's CSS reader expects: {"properties": [{"name", "syntax",
"description", "status", "restrictions", "restriction", "values": [{"name", ...}]}]}. mdn-data
carries no prose descriptions and no browser versions, so a property's description is put
together from its facts (group, initial value, what it applies to, inheritance) and "browsers" is
left out. The keyword values come from the property's value syntax, following the named syntaxes
it refers to. The output is ASCII only (other characters as \\u escapes), so the reader takes it
right whatever the code page. The generated file is committed; the build does not run this.
"""
import json
import os
import re
import sys

SRC = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/nodejs/mdn-data"
OUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "data", "Syntax", "css.json")

# Value types of the syntax grammar and the completion kind each one offers ("@" + kind is a key
# list of the companion file).
TYPE_KINDS = {
    "color": ["color"], "length": ["length"], "length-percentage": ["length", "percentage"],
    "percentage": ["percentage"], "number": ["number"], "integer": ["integer"],
    "url": ["url"], "image": ["image", "url"], "string": ["string"], "time": ["time"],
    "angle": ["angle"], "position": ["position"], "bg-position": ["position"],
    "custom-ident": ["identifier"], "family-name": ["font"], "generic-family": ["font"],
    "easing-function": ["timing-function"], "timing-function": ["timing-function"],
    "shape": ["shape"], "basic-shape": ["shape"], "transform-list": ["transform"],
    "transform-function": ["transform"], "resolution": ["resolution"], "frequency": ["frequency"],
    "flex": ["length"], "line-style": ["line-style"], "line-width": ["line-width"],
}
# Words of the grammar that are not keywords a user types.
NOT_KEYWORDS = {"inherit", "initial", "unset", "revert", "revert-layer"}


def load(name):
    with open(os.path.join(SRC, "css", name), encoding="utf-8") as f:
        return json.load(f)


def plain(text):
    """l10n text without markup: {{cssxref("x")}} and similar macros become x, tags go."""
    text = re.sub(r'\{\{\s*\w+\(\s*"([^"]*)"(?:\s*,\s*"([^"]*)")?[^}]*\)\s*\}\}',
                  lambda m: m.group(2) or m.group(1), text)
    text = re.sub(r"<[^>]+>", "", text)
    return re.sub(r"\s+", " ", text).strip()


def main():
    properties = load("properties.json")
    syntaxes = load("syntaxes.json")
    with open(os.path.join(SRC, "l10n", "css.json"), encoding="utf-8") as f:
        l10n = json.load(f)

    def text_of(key):
        if isinstance(key, list):
            return ", ".join(text_of(k) for k in key)
        entry = l10n.get(key)
        if isinstance(entry, dict) and "en-US" in entry:
            return plain(entry["en-US"])
        return str(key)

    def walk(syntax, keywords, kinds, seen, depth):
        refs = re.findall(r"<'?([a-zA-Z0-9-]+(?:\(\))?)'?(?:\s*\[[^\]]*\])?>", syntax)
        bare = re.sub(r"<[^>]*>", " ", syntax)
        bare = re.sub(r"[a-zA-Z-]+\(", " ", bare)  # function names
        for word in re.findall(r"(?<![\w-])([a-zA-Z][a-zA-Z0-9-]*)(?![\w-])", bare):
            if word not in NOT_KEYWORDS:
                keywords.append(word)
        if depth > 4:
            return
        for ref in refs:
            kinds.extend(TYPE_KINDS.get(ref, []))
            if ref in seen:
                continue
            seen.add(ref)
            if ref in syntaxes and ref not in TYPE_KINDS:
                walk(syntaxes[ref]["syntax"], keywords, kinds, seen, depth + 1)
            elif ref in properties:
                walk(properties[ref]["syntax"], keywords, kinds, seen, depth + 1)

    out = []
    for name in sorted(properties):
        prop = properties[name]
        syntax = prop.get("syntax", "")
        keywords, kinds = [], []
        walk(syntax, keywords, kinds, {name}, 0)
        values = list(dict.fromkeys(keywords))
        if values:
            kinds.append("enum")
        kinds = list(dict.fromkeys(kinds))
        facts = []
        groups = prop.get("groups") or []
        if groups:
            facts.append("Part of " + ", ".join(groups) + ".")
        if isinstance(prop.get("initial"), list):
            facts.append("Shorthand for " + ", ".join(prop["initial"]) + ".")
        elif "initial" in prop:
            facts.append("Initial value: " + text_of(prop["initial"]).rstrip(".") + ".")
        if "appliesto" in prop:
            facts.append("Applies to: " + text_of(prop["appliesto"]).rstrip(".") + ".")
        if "inherited" in prop:
            facts.append("Inherited: " + ("yes" if prop["inherited"] else "no") + ".")
        item = {"name": name, "syntax": syntax, "description": " ".join(facts)}
        status = prop.get("status", "standard")
        if status != "standard":
            item["status"] = status
        if kinds:
            item["restrictions"] = kinds
            item["restriction"] = kinds
        if values:
            item["values"] = [{"name": v} for v in values]
        out.append(item)

    with open(OUT, "w", encoding="ascii", newline="\n") as f:
        f.write('{"version": 1.1, "source": "mdn-data ' + read_version() + '", "properties": [\n')
        f.write(",\n".join(json.dumps(p, ensure_ascii=True, separators=(",", ":")) for p in out))
        f.write("\n]}\n")
    print(f"{len(out)} properties written to {os.path.normpath(OUT)}")


def read_version():
    try:
        with open(os.path.join(SRC, "package.json"), encoding="utf-8") as f:
            return json.load(f).get("version", "?")
    except OSError:
        return "?"


if __name__ == "__main__":
    main()
