#!/usr/bin/env python3
"""Fails when a relative link of the README or a page in docs/ leads nowhere: a file that is not
in the tree, or a #section that the page it names has no heading for (as GitHub makes the
anchors). Pages move and sections are renamed; a reader following a dead link is lost.

  python3 tests/docs/check_links.py ROOT
"""
import re
import sys
from pathlib import Path

LINK = re.compile(r'!?\[[^\]]*\]\(([^)\s]+)\)')
FENCE = re.compile(r'^```.*?^```', re.M | re.S)
CODE_SPAN = re.compile(r'`[^`\n]*`')
HEADING = re.compile(r'^#{1,6}\s+(.*?)\s*#*\s*$', re.M)


def anchors(text):
    """The anchors GitHub gives a page's headings: lower case, punctuation dropped, spaces as
    hyphens, a repeated one numbered."""
    seen = {}
    result = set()
    for title in HEADING.findall(FENCE.sub('', text)):
        slug = ''.join(c for c in title.lower() if c.isalnum() or c in ' -_').replace(' ', '-')
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        result.add(slug if n == 0 else f'{slug}-{n}')
    return result


def problems(root):
    pages = [root / 'README.md', *sorted((root / 'docs').glob('*.md'))]
    found = []
    for page in pages:
        text = page.read_text(encoding='utf-8')
        prose = CODE_SPAN.sub('', FENCE.sub('', text))
        for target in LINK.findall(prose):
            if re.match(r'^[a-z]+:', target):
                continue  # another site's address: not ours to keep
            path, _, anchor = target.partition('#')
            linked = (page.parent / path).resolve() if path else page
            where = f'{page.relative_to(root)}: ({target})'
            if not linked.exists():
                found.append(f'{where}: no file {path}')
            elif anchor and linked.suffix == '.md' and anchor not in anchors(
                    linked.read_text(encoding='utf-8')):
                found.append(f'{where}: {linked.relative_to(root)} has no section #{anchor}')
    return found


if __name__ == '__main__':
    found = problems(Path(sys.argv[1] if len(sys.argv) > 1 else '.').resolve())
    for line in found:
        print(line)
    sys.exit(1 if found else 0)
