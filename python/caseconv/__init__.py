"""Naming styles for identifiers and short phrases, exactly to Unicode 12.0.

    >>> import caseconv
    >>> caseconv.snake("XMLHttpRequest")
    'xml_http_request'
    >>> caseconv.convert("user_id", caseconv.Style.CAMEL, acronyms=["ID"])
    'userID'

Every function takes str (giving str) or bytes (giving bytes; a byte that
is not well-formed UTF-8 reads as U+FFFD) and the keyword options affixes,
separate_numbers, joiner, acronyms, locale and strip_marks.
"""

import enum as _enum

from caseconv._caseconv import (
    camel,
    constant,
    convert,
    convert_many,
    dot,
    flat,
    kebab,
    lower,
    pascal,
    pascal_snake,
    path,
    screaming_kebab,
    sentence,
    snake,
    title,
    train,
    upper,
    upper_flat,
    words,
)

__version__ = "0.1.0"

__all__ = [
    "Style",
    "camel",
    "constant",
    "convert",
    "convert_keys",
    "convert_many",
    "dot",
    "flat",
    "kebab",
    "lower",
    "pascal",
    "pascal_snake",
    "path",
    "screaming_kebab",
    "sentence",
    "snake",
    "title",
    "train",
    "upper",
    "upper_flat",
    "words",
]


class Style(str, _enum.Enum):
    """A word style; its value is the name the caseconv tool knows it by,
    which every function taking a style takes too."""

    SNAKE = "snake"
    KEBAB = "kebab"
    CONSTANT = "constant"
    CAMEL = "camel"
    PASCAL = "pascal"
    TRAIN = "train"
    TITLE = "title"
    DOT = "dot"
    PATH = "path"
    LOWER = "lower"
    UPPER = "upper"
    SENTENCE = "sentence"
    SCREAMING_KEBAB = "screaming-kebab"
    PASCAL_SNAKE = "pascal-snake"
    FLAT = "flat"
    UPPER_FLAT = "upper-flat"

    def __str__(self):
        return self.value


def convert_keys(obj, style, depth=None, exclude=(), **options):
    """A copy of obj with every str key of every dict converted, at every
    depth (dicts in lists too). depth limits how many dicts deep keys are
    converted (1: the outer dict's only); keys in exclude are kept as they
    are, and what they hold is still converted. Two keys of one dict that
    become the same raise ValueError naming both. Values other than dicts
    and lists are the same objects, not copies. As with copy.deepcopy, a
    dict or list reached twice is copied once, so shared parts stay shared
    and a structure that holds itself is copied, not followed forever."""
    if depth is not None and (not isinstance(depth, int) or isinstance(depth, bool) or depth < 1):
        raise ValueError(f"depth must be a positive int or None, not {depth!r}")
    if isinstance(exclude, (str, bytes)):
        raise TypeError("exclude must be an iterable of keys, not a single string")
    excluded = frozenset(exclude)
    convert(b"", style, **options)  # the style and options are checked once, here

    # An explicit stack rather than recursion, so that deep nesting is no
    # RecursionError: (source, copy, depth of the dicts around it).
    # Each container's copy, by its id and the depth as far as it matters.
    copies = {}

    def shell(value, level):
        if not isinstance(value, (dict, list)):
            return value, False
        memo = (id(value), 0 if depth is None else min(level, depth))
        if memo in copies:
            return copies[memo], False
        copies[memo] = {} if isinstance(value, dict) else [None] * len(value)
        return copies[memo], True

    root, new = shell(obj, 0)
    if not new:
        return obj  # not a dict or list: no keys to convert
    stack = [(obj, root, 0)]
    while stack:
        source, copy, level = stack.pop()
        if isinstance(source, dict):
            inside = level + 1
            sources = {}
            for key, value in source.items():
                new_key = key
                if (
                    isinstance(key, str)
                    and key not in excluded
                    and (depth is None or inside <= depth)
                ):
                    new_key = convert(key, style, **options)
                if new_key in copy:
                    raise ValueError(
                        f"keys {sources[new_key]!r} and {key!r} both become {new_key!r}"
                    )
                sources[new_key] = key
                child, new = shell(value, inside)
                copy[new_key] = child
                if new:
                    stack.append((value, child, inside))
        else:
            for index, value in enumerate(source):
                child, new = shell(value, level)
                copy[index] = child
                if new:
                    stack.append((value, child, level))
    return root
