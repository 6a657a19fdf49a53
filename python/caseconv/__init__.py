"""Naming styles for identifiers and short phrases, exactly to Unicode 12.0.

    >>> import caseconv
    >>> caseconv.snake("XMLHttpRequest")
    'xml_http_request'
    >>> caseconv.convert("user_id", caseconv.Style.CAMEL, acronyms=["ID"])
    'userID'

Every function takes str (giving str) or bytes (giving bytes; a byte that
is not well-formed UTF-8 reads as U+FFFD) and the keyword options affixes,
separate_numbers, joiner, acronyms, locale and strip_marks. A style is a
Style member or any name the caseconv tool takes (snake_case, camelCase,
studly, ...). convert_keys converts the keys of dicts and lists, and
convert_json those of JSON texts, both with the tool's rules for keys.
"""

import enum as _enum

from caseconv._caseconv import (
    camel,
    constant,
    convert,
    convert_json,
    convert_keys,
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
    "convert_json",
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
