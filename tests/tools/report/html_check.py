#!/usr/bin/env python3
"""Checks that an HTML page is well formed and self-contained: every element
closed in order, nothing fetched from elsewhere, no script. Exit 1 with the
first fault."""
import sys
from html.parser import HTMLParser

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}
# SVG children that close themselves in the page.
SELF_CLOSING_OK = {"rect", "line", "circle", "polyline", "path"}


class Check(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.faults, self.svgs, self.seen = [], [], 0, set()

    def fault(self, what):
        line, col = self.getpos()
        self.faults.append(f"line {line}:{col}: {what}")

    def handle_starttag(self, tag, attrs):
        self.seen.add(tag)
        if tag == "script":
            self.fault("a script")
        for name, value in attrs:
            if name in ("src", "href") and value and not value.startswith("#"):
                self.fault(f"{tag} {name}={value} reaches outside the page")
        if tag == "svg":
            self.svgs += 1
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.seen.add(tag)
        if tag not in VOID and tag not in SELF_CLOSING_OK:
            self.fault(f"<{tag}/> closes itself")

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1] != tag:
            self.fault(f"</{tag}> closes {'<' + self.stack[-1] + '>' if self.stack else 'nothing'}")
            if tag in self.stack:
                while self.stack.pop() != tag:
                    pass
            return
        self.stack.pop()


def main():
    text = open(sys.argv[1], encoding="utf-8").read()
    if not text.startswith("<!DOCTYPE html>"):
        print("no <!DOCTYPE html> first")
        return 1
    c = Check()
    c.feed(text)
    c.close()
    if c.stack:
        c.fault("left open: " + " ".join(c.stack))
    for must in ("html", "head", "title", "body", "table", "svg"):
        if must not in c.seen:
            c.fault(f"no <{must}>")
    for f in c.faults:
        print(f)
    print(f"{sys.argv[1]}: {c.svgs} plots, {len(c.faults)} faults")
    return 1 if c.faults else 0


sys.exit(main())
