CREATE EXTENSION caseconv;

-- Every style, on the names that show each rule.
SELECT style, caseconv_convert('XMLHttpRequest', style) AS xml,
       caseconv_convert('O''Reilly', style) AS apostrophe,
       caseconv_convert('ǆemal ﬁle', style) AS digraph
  FROM unnest(ARRAY['snake', 'kebab', 'constant', 'camel', 'pascal', 'train', 'title', 'dot',
                    'path', 'lower', 'upper', 'sentence', 'screaming-kebab', 'pascal-snake',
                    'flat', 'upper-flat', 'cobol', 'ada']) AS style;
SELECT caseconv_snake('XMLHttpRequest'), caseconv_kebab('fooBar'), caseconv_constant('fooBar'),
       caseconv_camel('foo_bar'), caseconv_pascal('foo_bar'), caseconv_train('foo_bar'),
       caseconv_title('don''t stop'), caseconv_dot('fooBar'), caseconv_path('fooBar'),
       caseconv_lower('fooBar'), caseconv_upper('fooBar'), caseconv_sentence('Côte d''Ivoire'),
       caseconv_screaming_kebab('fooBar'), caseconv_pascal_snake('fooBar'), caseconv_flat('fooBar'),
       caseconv_upper_flat('fooBar');

-- Options, by name.
SELECT caseconv_convert('__init__', 'snake', affixes => '_'),
       caseconv_convert('addressLine1', 'snake', separate_numbers => true),
       caseconv_convert('fooBarBaz', 'kebab', joiner => '::'),
       caseconv_convert('user_id', 'camel', acronyms => ARRAY['ID', 'HTTP']),
       caseconv_convert('http_server', 'pascal', acronyms => ARRAY['id', NULL, 'http']),
       caseconv_convert('Istanbul', 'snake', locale => 'tr'),
       caseconv_convert('Côte d''Ivoire', 'snake', strip_marks => true);
-- A NULL option is its default; a NULL text or style is NULL.
SELECT caseconv_convert('fooBar', 'kebab', joiner => NULL, locale => NULL, affixes => NULL);
SELECT caseconv_convert(NULL, 'snake') IS NULL, caseconv_convert('x', NULL) IS NULL;
SELECT caseconv_convert('x', 'snek');
SELECT caseconv_convert('x', 'snake', locale => 'de');

-- STRICT: NULL in, NULL out; empty and long texts.
SELECT caseconv_snake(NULL) IS NULL, caseconv_snake('') = '', caseconv_camel('___') = '';
SELECT length(caseconv_snake(repeat('fooBar', 200000))), left(caseconv_snake(repeat('fooBar', 200000)), 16);

-- Every name the tool takes; the str conversions take no options.
SELECT caseconv_convert('userId', 'snake_case'), caseconv_convert('user_id', 'camelCase'),
       caseconv_convert('userId', 'SCREAMING_SNAKE_CASE'), caseconv_convert('foo_bar-baz', 'studly'),
       caseconv_convert('HELLO-world', 'lcfirst'), caseconv_convert('a_b c', 'ucwords');
SELECT caseconv_convert('x', 'studly', joiner => '-');

-- jsonb keys at every depth, values as they are; keys that are data kept;
-- the options by name; two keys that become one, with where.
SELECT caseconv_keys('{"userId": 1, "addressLines": [{"lineOne": "A b"}, [1, {"innerKey": null}]], "x": {"yZ": true}}', 'snake');
SELECT caseconv_keys('[{"a_b": 1}, 2, "cD"]', 'camel'), caseconv_keys('"fooBar"', 'snake'),
       caseconv_keys('{}', 'snake'), caseconv_keys(NULL, 'snake') IS NULL;
SELECT caseconv_keys('{"_id": 1, "$ref": "#/a", "4.2": 2, "a_b": {"c_d": [{"e_f": 1}]}}', 'camel',
                     depth => 2, acronyms => ARRAY['ID']);
SELECT caseconv_keys('{"a": [{"b_c": {"d_e": 1}}], "f_g": {"h_i": 2}}', 'camel',
                     stop_paths => ARRAY['a.b_c']);
SELECT caseconv_keys('{"keep_me": {"inner_key": 1}, "_id": 2}', 'camel', exclude => ARRAY['keep*'],
                     affixes => '');
SELECT caseconv_keys('{"outer": {"userId": 1, "user_id": 2}}', 'snake');
SELECT caseconv_keys('{}', 'snake', depth => 0);

-- The table of key cases every host runs (tests/cases/keys.jsonl): each
-- case's output, or its collision's message; none that differs is listed.
CREATE TEMP TABLE key_cases (c jsonb);
\copy key_cases FROM '../tests/cases/keys.jsonl' WITH (FORMAT csv, QUOTE E'\x01', DELIMITER E'\x02')
CREATE FUNCTION pg_temp.strings(list jsonb) RETURNS text[] LANGUAGE sql IMMUTABLE AS
  $$ SELECT CASE WHEN list IS NULL THEN NULL ELSE ARRAY(SELECT jsonb_array_elements_text(list)) END $$;
CREATE FUNCTION pg_temp.key_case(c jsonb) RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  o jsonb := coalesce(c->'options', '{}');
  got jsonb;
BEGIN
  got := caseconv_keys((c->>'input')::jsonb, c->>'style', depth => (o->>'depth')::int,
                       exclude => pg_temp.strings(o->'exclude'),
                       stop_paths => pg_temp.strings(o->'stop_paths'), affixes => o->>'affixes',
                       separate_numbers => (o->>'separate_numbers')::boolean,
                       joiner => o->>'joiner', acronyms => pg_temp.strings(o->'acronyms'),
                       locale => o->>'locale', strip_marks => (o->>'strip_marks')::boolean);
  IF c ? 'error' THEN
    RETURN 'no error, but ' || got::text;
  END IF;
  RETURN CASE WHEN got = (c->>'output')::jsonb THEN 'ok' ELSE got::text END;
EXCEPTION WHEN unique_violation THEN
  RETURN CASE WHEN SQLERRM = 'caseconv: ' || (c->>'path') || ': ' || (c->>'error') THEN 'ok'
              ELSE SQLERRM END;
END $$;
SELECT count(*) AS cases FROM key_cases WHERE NOT c ? 'text_only';
SELECT c->>'name' AS name, pg_temp.key_case(c) AS differs
  FROM key_cases WHERE NOT c ? 'text_only' AND pg_temp.key_case(c) <> 'ok';

-- An expression index, used by a query.
CREATE TABLE names (name text);
INSERT INTO names SELECT 'someName' || n FROM generate_series(1, 2000) AS n;
INSERT INTO names VALUES ('XMLHttpRequest');
CREATE INDEX names_snake ON names (caseconv_snake(name));
ANALYZE names;
SET enable_seqscan = off;
EXPLAIN (COSTS OFF) SELECT name FROM names WHERE caseconv_snake(name) = 'xml_http_request';
SELECT name FROM names WHERE caseconv_snake(name) = 'xml_http_request';
RESET enable_seqscan;

-- A parallel query.
SET parallel_setup_cost = 0;
SET parallel_tuple_cost = 0;
SET min_parallel_table_scan_size = 0;
SET max_parallel_workers_per_gather = 2;
SET force_parallel_mode = on;
EXPLAIN (COSTS OFF) SELECT count(caseconv_snake(name)) FROM names;
SELECT count(caseconv_snake(name)), max(caseconv_snake(name)) FROM names;
RESET ALL;

-- From 0.1.0: the two-argument caseconv_keys goes, the new one answers.
DROP EXTENSION caseconv CASCADE;
CREATE EXTENSION caseconv VERSION '0.1.0';
SELECT caseconv_keys('{"_id": 1}', 'camel');
ALTER EXTENSION caseconv UPDATE TO '0.2.0';
SELECT caseconv_keys('{"_id": 1}', 'camel'), caseconv_keys('{"_id": 1}', 'camel', affixes => '');
SELECT count(*) FROM pg_proc WHERE proname = 'caseconv_keys';

-- A database whose encoding is not UTF8.
CREATE DATABASE caseconv_latin1 ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0;
\c caseconv_latin1
CREATE EXTENSION caseconv;
SELECT caseconv_snake('fooBar');
\c contrib_regression
DROP DATABASE caseconv_latin1;
