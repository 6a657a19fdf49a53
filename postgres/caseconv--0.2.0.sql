-- The caseconv extension, version 0.2.0: the word styles of caseconv 0.2.0
-- (Unicode 12.0). A version whose results differ gets a new version number,
-- and an expression index over these functions must be rebuilt (REINDEX)
-- after upgrading to it.

\echo Use "CREATE EXTENSION caseconv" to load this file. \quit

CREATE FUNCTION caseconv_snake(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_snake' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_kebab(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_kebab' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_constant(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_constant' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_camel(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_camel' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_pascal(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_pascal' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_train(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_train' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_title(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_title' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_dot(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_dot' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_path(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_path' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_lower(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_lower' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_upper(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_upper' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_sentence(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_sentence' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_screaming_kebab(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_screaming_kebab' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_pascal_snake(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_pascal_snake' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_flat(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_flat' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;
CREATE FUNCTION caseconv_upper_flat(text) RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_upper_flat' LANGUAGE C IMMUTABLE STRICT PARALLEL SAFE;

-- Not STRICT: a NULL option is its default (a NULL joiner, the style's own);
-- a NULL text or style gives NULL. The style is any name the caseconv tool
-- takes (snake, snake_case, camelCase, studly, ...).
CREATE FUNCTION caseconv_convert(
    input text, style text,
    affixes text DEFAULT '', separate_numbers boolean DEFAULT false,
    joiner text DEFAULT NULL, acronyms text[] DEFAULT '{}',
    locale text DEFAULT NULL, strip_marks boolean DEFAULT false)
  RETURNS text
  AS 'MODULE_PATHNAME', 'caseconv_convert' LANGUAGE C IMMUTABLE CALLED ON NULL INPUT PARALLEL SAFE;

-- Every key of a jsonb converted as the caseconv tool's -k converts it. A
-- NULL option is its default: no depth limit, no exclusion, no stop path,
-- and the affixes of keys (_ $ @ #); a NULL jsonb or style gives NULL.
CREATE FUNCTION caseconv_keys(
    value jsonb, style text,
    depth integer DEFAULT NULL, exclude text[] DEFAULT NULL, stop_paths text[] DEFAULT NULL,
    affixes text DEFAULT NULL, separate_numbers boolean DEFAULT false,
    joiner text DEFAULT NULL, acronyms text[] DEFAULT '{}',
    locale text DEFAULT NULL, strip_marks boolean DEFAULT false)
  RETURNS jsonb
  AS 'MODULE_PATHNAME', 'caseconv_keys' LANGUAGE C IMMUTABLE CALLED ON NULL INPUT PARALLEL SAFE;
