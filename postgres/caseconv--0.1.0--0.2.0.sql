-- From 0.1.0 to 0.2.0: caseconv_keys takes the tool's key options and keeps
-- keys that are data (a key without a letter, leading and trailing _ $ @ #),
-- so its results differ: rebuild expression indexes over it (REINDEX).
-- The old two-argument form goes, so that no call is ambiguous.

\echo Use "ALTER EXTENSION caseconv UPDATE TO '0.2.0'" to load this file. \quit

DROP FUNCTION caseconv_keys(jsonb, text);

CREATE FUNCTION caseconv_keys(
    value jsonb, style text,
    depth integer DEFAULT NULL, exclude text[] DEFAULT NULL, stop_paths text[] DEFAULT NULL,
    affixes text DEFAULT NULL, separate_numbers boolean DEFAULT false,
    joiner text DEFAULT NULL, acronyms text[] DEFAULT '{}',
    locale text DEFAULT NULL, strip_marks boolean DEFAULT false)
  RETURNS jsonb
  AS 'MODULE_PATHNAME', 'caseconv_keys' LANGUAGE C IMMUTABLE CALLED ON NULL INPUT PARALLEL SAFE;
