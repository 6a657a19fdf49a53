"""The Python package against the C++ library (through the caseconv tool,
when CASECONV_TOOL names it) and on its own terms: options, errors, bytes,
surrogates, threads, pandas and nested keys."""

import json
import os
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

import pytest

import caseconv
from caseconv import Style

# name -> (XMLHttpRequest, O'Reilly, ǆemal ﬁle), as the styles write them.
TABLE = {
    "snake": ("xml_http_request", "o_reilly", "ǆemal_ﬁle"),
    "kebab": ("xml-http-request", "o-reilly", "ǆemal-ﬁle"),
    "constant": ("XML_HTTP_REQUEST", "O_REILLY", "ǄEMAL_FILE"),
    "camel": ("xmlHttpRequest", "oReilly", "ǆemalFile"),
    "pascal": ("XmlHttpRequest", "OReilly", "ǅemalFile"),
    "train": ("Xml-Http-Request", "O-Reilly", "ǅemal-File"),
    "title": ("Xml Http Request", "O'reilly", "ǅemal File"),
    "dot": ("xml.http.request", "o.reilly", "ǆemal.ﬁle"),
    "path": ("xml/http/request", "o/reilly", "ǆemal/ﬁle"),
    "lower": ("xml http request", "o reilly", "ǆemal ﬁle"),
    "upper": ("XML HTTP REQUEST", "O REILLY", "ǄEMAL FILE"),
    "sentence": ("Xml http request", "O'reilly", "ǅemal ﬁle"),
    "screaming-kebab": ("XML-HTTP-REQUEST", "O-REILLY", "ǄEMAL-FILE"),
    "pascal-snake": ("Xml_Http_Request", "O_Reilly", "ǅemal_File"),
    "flat": ("xmlhttprequest", "oreilly", "ǆemalﬁle"),
    "upper-flat": ("XMLHTTPREQUEST", "OREILLY", "ǄEMALFILE"),
}
INPUTS = ("XMLHttpRequest", "O'Reilly", "ǆemal ﬁle")


@pytest.mark.parametrize("style", list(Style))
def test_each_style_by_function_enum_and_name(style):
    function = getattr(caseconv, style.name.lower())
    for text, expected in zip(INPUTS, TABLE[style.value]):
        assert function(text) == expected
        assert caseconv.convert(text, style) == expected
        assert caseconv.convert(text, style.value) == expected
    assert caseconv.convert_many(INPUTS, style) == list(TABLE[style.value])


def test_every_name_the_tool_takes_and_str_of_a_style():
    assert caseconv.convert("fooBar", "cobol") == "FOO-BAR"
    assert caseconv.convert("fooBar", "ada") == "Foo_Bar"
    assert caseconv.convert("userId", "snake_case") == "user_id"
    assert caseconv.convert("user_id", "camelCase") == "userId"
    assert caseconv.convert("userId", "SCREAMING_SNAKE_CASE") == "USER_ID"
    assert caseconv.convert("foo_bar-baz", "studly") == "FooBarBaz"
    assert caseconv.convert("HELLO-world", "lcfirst") == "hELLO-world"
    assert caseconv.convert_many(["a_b", "c-d"], "ucwords") == ["A_b", "C-D"]
    assert str(Style.SCREAMING_KEBAB) == "screaming-kebab"


# Lines that take every path of the library: ASCII identifiers, other
# scripts, marks, apostrophes, digits, separators of every kind.
LINES = [
    "XMLHttpRequest", "user_id", "HTTP_SERVER", "don't stop", "Côte d'Ivoire",
    "ΌΣΟΣ ΣΊΣΥΦΟΣ", "İstanbul", "straße_maß", "がくせい_テスト", "x٣٤y", "a1B2c3",
    "__init__", "  spaced   out  ", "ǆemal ﬁle", "mixed-Case_words here", "",
    "e\u0301clair", "ﬁne_ﬂow", "ABCdefGHI", "123abc", "a" * 300 + "B" * 300,
]


@pytest.mark.skipif("CASECONV_TOOL" not in os.environ, reason="CASECONV_TOOL not set")
@pytest.mark.parametrize("style", list(Style))
def test_every_style_equals_the_cpp_library(style):
    tool = os.environ["CASECONV_TOOL"]
    expected = subprocess.run(
        [tool, style.value], input="\n".join(LINES) + "\n", capture_output=True,
        text=True, check=True,
    ).stdout.split("\n")[:-1]
    assert caseconv.convert_many(LINES, style) == expected
    assert [caseconv.convert(line, style) for line in LINES] == expected


OPTION_CASES = [
    ("snake", "__init__", {"affixes": "_"}, "__init__"),
    ("camel", "_foo-bar_baz", {"affixes": "_"}, "_fooBarBaz"),
    ("snake", "addressLine1", {"separate_numbers": True}, "address_line_1"),
    ("camel", "word2vec", {"separate_numbers": True}, "word2Vec"),
    ("kebab", "fooBarBaz", {"joiner": "::"}, "foo::bar::baz"),
    ("snake", "fooBar", {"joiner": None}, "foo_bar"),
    ("camel", "user_id", {"acronyms": ["ID", "HTTP"]}, "userID"),
    ("pascal", "http_server", {"acronyms": ("id", "http")}, "HTTPServer"),
    ("snake", "Istanbul", {"locale": "tr"}, "ıstanbul"),
    ("constant", "istanbul", {"locale": "tr"}, "İSTANBUL"),
    ("snake", "Istanbul", {"locale": None}, "istanbul"),
    ("snake", "Côte d'Ivoire", {"strip_marks": True}, "cote_d_ivoire"),
]


@pytest.mark.parametrize("style,text,options,expected", OPTION_CASES)
def test_options(style, text, options, expected):
    assert caseconv.convert(text, style, **options) == expected
    assert getattr(caseconv, style)(text, **options) == expected
    assert caseconv.convert_many([text], style, **options) == [expected]


def test_words():
    assert caseconv.words("XMLHttpRequest") == ["XML", "Http", "Request"]
    assert caseconv.words("O'Reilly") == ["O", "Reilly"]
    assert caseconv.words("_a1b_", affixes="_", separate_numbers=True) == ["a", "1", "b"]
    assert caseconv.words(b"fooBar") == [b"foo", b"Bar"]


def test_bytes_in_bytes_out_with_ill_formed_bytes_as_u_fffd():
    assert caseconv.snake(b"fooBar") == b"foo_bar"
    assert caseconv.snake(b"foo\xffBar") == "foo\ufffdbar".encode()
    assert caseconv.convert(b"\x00a\x00B", Style.KEBAB) == b"a-b"
    assert caseconv.convert_many([b"aB", "cD"], "snake") == [b"a_b", "c_d"]
    assert caseconv.words(b"ab\xffCd") == [b"ab\xef\xbf\xbdCd"]
    # Anything that exports bytes is read as bytes.
    assert caseconv.snake(bytearray(b"fooBar")) == b"foo_bar"
    assert caseconv.snake(memoryview(b"xfooBar")[1:]) == b"foo_bar"
    assert caseconv.convert_many([bytearray(b"aB"), memoryview(b"cD")], "snake") == [b"a_b", b"c_d"]
    assert caseconv.convert_json(bytearray(b'{"aB": 1}'), "snake") == b'{"a_b": 1}'


def test_a_lone_surrogate_raises_naming_its_position():
    with pytest.raises(UnicodeEncodeError) as raised:
        caseconv.snake("ab\ud800cd")
    assert raised.value.start == 2
    with pytest.raises(UnicodeEncodeError):
        caseconv.convert_many(["ok", "x\udfff"], "snake")


@pytest.mark.parametrize(
    "call,error,message",
    [
        (lambda: caseconv.snake(1), TypeError, "expected str or a bytes-like object, not int"),
        (lambda: caseconv.snake(None), TypeError, "expected str or a bytes-like object"),
        (lambda: caseconv.snake("a", colour=1), TypeError, "unexpected keyword argument 'colour'"),
        (lambda: caseconv.snake("a", "b"), TypeError, "takes 1 positional argument"),
        (lambda: caseconv.snake(), TypeError, "takes 1 positional argument"),
        (lambda: caseconv.screaming_kebab(), TypeError, r"^screaming_kebab\(\) takes"),
        (lambda: caseconv.snake("a", affixes=1), TypeError, "affixes must be a str"),
        (lambda: caseconv.snake("a", separate_numbers=1), TypeError, "must be a bool"),
        (lambda: caseconv.snake("a", acronyms="ID"), TypeError, "not a single string"),
        (lambda: caseconv.snake("a", acronyms=[1]), TypeError, "each acronym must be a str"),
        (lambda: caseconv.snake("a", locale="de"), ValueError,
         r'^unknown locale "de" \(tr, az or lt\)$'),
        (lambda: caseconv.convert("a", "snek"), ValueError,
         r'^unknown style "snek"; did you mean "snake"\? Styles: snake, kebab, '),
        (lambda: caseconv.convert("a", "studly", joiner="-"), ValueError,
         r'^the options are for the word styles, not "studly"$'),
        (lambda: caseconv.convert("a", 3), TypeError, "style must be a caseconv.Style"),
        (lambda: caseconv.convert_many(5, "snake"), TypeError, "not iterable"),
        (lambda: caseconv.convert_many(["a", 2], "snake"), TypeError, "^item 1: .*not int"),
        (lambda: caseconv.convert_many(["a", None], "snake"), TypeError, "^item 1: .*NoneType"),
        (lambda: caseconv.convert_many("abc", "snake"), TypeError, "not a single str"),
        (lambda: caseconv.convert_keys({}, "snake", depth=0), ValueError, "depth"),
        (lambda: caseconv.convert_keys({}, "snek"), ValueError, "unknown style"),
        (lambda: caseconv.convert_keys({}, "snake", exclude="ab"), TypeError, "single string"),
        (lambda: caseconv.convert_keys({}, "snake", stop_paths=[1]), TypeError, "stop path"),
        (lambda: caseconv.convert_keys({}, "snake", 1, depth=1), TypeError, "by position and"),
        (lambda: caseconv.convert_json("{", "snake"), ValueError, r"^1:2: the input ends inside"),
        (lambda: caseconv.convert_json(1, "snake"), TypeError, "expected str or a bytes-like"),
        (lambda: caseconv.convert_json("{}", "snake", 1), TypeError, "takes 2 positional"),
    ],
)
def test_errors_are_python_errors_with_a_clear_message(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_the_batch_holds_its_own_references():
    # Each item exists only while the batch holds it: made by a generator
    # and dropped by it at once.
    made = (f"item{n}Value" for n in range(10000))
    assert caseconv.convert_many(made, Style.SNAKE) == [f"item{n}_value" for n in range(10000)]


def test_a_list_emptied_by_another_thread_while_the_batch_runs():
    # Each item lives only in the list, which the other thread clears while
    # the batch has released the GIL: the batch returns the results of a
    # prefix and never reads an item that was freed or is past the end.
    lengths = set()
    for attempt in range(20):
        texts = [f"item{n}Value" for n in range(300_000)]
        emptier = threading.Thread(target=lambda: (time.sleep(0.002 * (attempt % 4)), texts.clear()))
        emptier.start()
        result = caseconv.convert_many(texts, Style.SNAKE)
        emptier.join()
        assert result == [f"item{n}_value" for n in range(len(result))]
        lengths.add(len(result))
    assert any(0 < length < 300_000 for length in lengths), lengths


def test_threads_calling_at_once_agree_with_one_thread():
    texts = [f"someIdentifier{n}WithHTTPAndÉtéValue" for n in range(2000)]
    expected = [caseconv.snake(text) for text in texts]
    barrier = threading.Barrier(8)

    def work(kind):
        barrier.wait()
        if kind % 2:
            return caseconv.convert_many(texts, Style.SNAKE)
        return [caseconv.snake(text) for text in texts]

    with ThreadPoolExecutor(8) as pool:
        results = list(pool.map(work, range(8)))
    assert all(result == expected for result in results)


def test_a_pandas_series_through_the_batch():
    pandas = pytest.importorskip("pandas")
    series = pandas.Series(["firstName", "lastName", "eMailAddress", "NA"])
    converted = pandas.Series(caseconv.convert_many(series, "snake"), index=series.index)
    assert converted.tolist() == ["first_name", "last_name", "e_mail_address", "na"]


def test_convert_keys_at_every_depth_and_nothing_else():
    value = [1, "x"]
    data = {"userId": 1, "addressLines": [{"lineOne": "A b"}, value], 3: {"innerKey": None}}
    out = caseconv.convert_keys(data, Style.SNAKE)
    assert out == {"user_id": 1, "address_lines": [{"line_one": "A b"}, [1, "x"]],
                   3: {"inner_key": None}}
    assert data["userId"] == 1  # a copy: the input is as it was
    assert caseconv.convert_keys({"aB": {"cD": 1}}, "camel", depth=1) == {"aB": {"cD": 1}}
    assert caseconv.convert_keys({"a_b": {"c_d": 1}}, "camel", depth=1) == {"aB": {"c_d": 1}}
    assert caseconv.convert_keys({"keepMe": {"innerKey": 1}}, "snake", exclude=["keepMe"]) == {
        "keepMe": {"inner_key": 1}}
    assert caseconv.convert_keys({"keepMe": {"innerKey": 1}}, "snake", None, ["keep*"]) == {
        "keepMe": {"inner_key": 1}}
    assert caseconv.convert_keys({"_id": 1, "$ref": 2}, "camel", affixes="_") == {"_id": 1, "ref": 2}
    # Keys that are not str are kept, and a stop path's '*' takes them.
    assert caseconv.convert_keys({3: {"aB": {"cD": 1}}}, "snake", stop_paths=["*.aB"]) == {
        3: {"a_b": {"cD": 1}}}


def test_convert_keys_that_become_one_raise_naming_both_and_where():
    with pytest.raises(ValueError) as raised:
        caseconv.convert_keys({"a": [{"userId": 1, "user_id": 2}]}, "snake")
    assert str(raised.value) == '$.a[0]: keys "userId" and "user_id" both become "user_id"'


def test_convert_keys_pauses_the_collector_and_restores_it():
    import gc
    for enabled in (True, False):
        (gc.enable if enabled else gc.disable)()
        caseconv.convert_keys({"aB": [{"cD": 1}]}, "snake")
        assert gc.isenabled() is enabled
        with pytest.raises(ValueError):
            caseconv.convert_keys({"aB": 1, "a_b": 2}, "snake")
        assert gc.isenabled() is enabled
    gc.enable()


def test_convert_json_str_and_bytes_as_the_tool_writes_them():
    text = '{"userId": 1, "items": [{"zipCode": "a_b"}]}\n{"_id": 2}\n'
    expected = '{"user_id": 1, "items": [{"zip_code": "a_b"}]}\n{"_id": 2}\n'
    assert caseconv.convert_json(text, "snake") == expected
    assert caseconv.convert_json(text.encode(), "snake") == expected.encode()
    assert caseconv.convert_json('{"a_b": {"c_d": 1}}', "camel", depth=1) == '{"aB": {"c_d": 1}}'
    assert caseconv.convert_json('{"a_b": {"c_d": 1}}', "camel", stop_paths=["a_b"]) == (
        '{"aB": {"c_d": 1}}')
    assert caseconv.convert_json('{"ÉtéIndex": "x"}', "snake") == '{"été_index": "x"}'
    with pytest.raises(ValueError, match=r'^1:13: keys "userId" and "user_id" both become'):
        caseconv.convert_json('{"userId":1,"user_id":2}', "snake")


def test_convert_keys_keeps_shared_parts_shared_and_copies_cycles():
    shared = {"innerKey": 1}
    data = {"firstKey": shared, "secondKey": [shared]}
    data["selfRef"] = data
    looped = ["a"]
    looped.append(looped)
    data["loopedList"] = looped
    out = caseconv.convert_keys(data, "snake")
    assert out["first_key"] == {"inner_key": 1}
    assert out["first_key"] is out["second_key"][0]
    assert out["self_ref"] is out and out is not data
    assert out["looped_list"][1] is out["looped_list"] and out["looped_list"] is not looped
    # Under a depth limit a dict reached again deeper is converted by its depth.
    limited = caseconv.convert_keys({"aB": shared, "cD": {"eF": shared}}, "snake", depth=2)
    assert limited == {"a_b": {"inner_key": 1}, "c_d": {"e_f": {"innerKey": 1}}}


@pytest.mark.parametrize("value", [5, "someText", None, b"aB"])
def test_convert_keys_of_a_value_without_keys_is_that_value(value):
    assert caseconv.convert_keys(value, "snake") is value


def test_convert_keys_of_deep_nesting_is_no_recursion_error():
    deep = current = {}
    for _ in range(sys.getrecursionlimit() * 3):
        current["nextLevel"] = {}
        current = current["nextLevel"]
    out = caseconv.convert_keys(deep, "snake")
    levels = 0
    while out:
        out = out["next_level"]
        levels += 1
    assert levels == sys.getrecursionlimit() * 3


def test_version():
    assert caseconv.__version__ == "0.1.0"


DOCUMENTS = [
    os.path.join(os.path.dirname(__file__), "..", "..", "docs", "python.md"),
    os.path.join(os.path.dirname(__file__), "..", "README.md"),
]


@pytest.mark.parametrize("document", DOCUMENTS)
def test_the_documents_samples_are_true(document):
    # In each python block that shows results: statements are run;
    # "expression  # 'result'", or an expression with "# result" on the line
    # after it, is checked. (Blocks without results, the Dask recipe, are
    # run by their own test.)
    with open(document, encoding="utf-8") as file:
        text = file.read()
    blocks = text.split("```python\n")[1:]
    assert blocks, "no python sample in " + document
    checked = 0
    for block in blocks:
        block = block.split("```")[0]
        if "  # " not in block:
            continue
        scope = {}
        pending = None
        for line in block.splitlines():
            if line.startswith("# ") and pending is not None:
                assert repr(eval(pending, scope)) == line[2:], pending
                checked += 1
                pending = None
                continue
            if pending is not None:
                exec(pending, scope)
                pending = None
            code, _, result = line.partition("  # ")
            if result:
                assert repr(eval(code.strip(), scope)) == result.strip(), code
                checked += 1
            elif line.startswith(("import ", "from ")):
                exec(line, scope)
            elif line.strip():
                pending = line
        if pending is not None:
            exec(pending, scope)
    assert checked > 0


# The table of key cases that the C++ tests, pg_regress and the Node package
# run too.
KEY_CASES = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "cases", "keys.jsonl")


def key_cases():
    with open(KEY_CASES, encoding="utf-8") as file:
        return [json.loads(line) for line in file]


@pytest.mark.parametrize("case", key_cases(), ids=lambda case: case["name"])
def test_the_shared_key_cases(case):
    options = case.get("options", {})
    if "error" in case:
        with pytest.raises(ValueError) as raised:
            caseconv.convert_json(case["input"], case["style"], **options)
        assert str(raised.value) == f"{case['at']}: {case['error']}"
    else:
        assert caseconv.convert_json(case["input"], case["style"], **options) == case["output"]
        assert caseconv.convert_json(case["input"].encode(), case["style"], **options) == (
            case["output"].encode())
    if case.get("text_only"):
        return
    tree = json.loads(case["input"])
    if "error" in case:
        with pytest.raises(ValueError) as raised:
            caseconv.convert_keys(tree, case["style"], **options)
        assert str(raised.value) == f"{case['path']}: {case['error']}"
    else:
        out = caseconv.convert_keys(tree, case["style"], **options)
        # Keys in order, too.
        assert json.dumps(out, ensure_ascii=False) == json.dumps(
            json.loads(case["output"]), ensure_ascii=False)
