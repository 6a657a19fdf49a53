-- Serial, jit off: count(caseconv_snake(s)) against count(s) and a SQL
-- snake_case of regexp_replace, over 1M identifiers in mixed styles; each
-- timed five times by psql's \timing (postgres/run_tests.sh --bench).
\set ECHO none
SET jit = off;
SET max_parallel_workers_per_gather = 0;
CREATE EXTENSION IF NOT EXISTS caseconv;
DROP TABLE IF EXISTS ids;
CREATE TABLE ids AS
  SELECT CASE n % 4
           WHEN 0 THEN 'user_id_' || w
           WHEN 1 THEN 'userAccount' || initcap(w) || 'Value'
           WHEN 2 THEN 'HTTPServer' || initcap(w)
           ELSE 'order-item-' || w || '-total'
         END AS s
    FROM generate_series(1, 1000000) AS n,
         LATERAL (SELECT (ARRAY['alpha', 'beta', 'gamma', 'delta', 'omega'])[1 + n % 5] AS w) AS words;
VACUUM ANALYZE ids;
-- The SQL snake_case: the same as caseconv_snake on these ASCII names.
SELECT count(*) AS differ FROM ids
 WHERE caseconv_snake(s) <> trim(BOTH '_' FROM lower(regexp_replace(regexp_replace(regexp_replace(
         s, '([A-Z]+)([A-Z][a-z])', '\1_\2', 'g'), '([a-z0-9])([A-Z])', '\1_\2', 'g'),
         '[^A-Za-z0-9]+', '_', 'g')));
\timing on
SELECT count(s) FROM ids;
SELECT count(s) FROM ids;
SELECT count(s) FROM ids;
SELECT count(s) FROM ids;
SELECT count(s) FROM ids;
SELECT count(caseconv_snake(s)) FROM ids;
SELECT count(caseconv_snake(s)) FROM ids;
SELECT count(caseconv_snake(s)) FROM ids;
SELECT count(caseconv_snake(s)) FROM ids;
SELECT count(caseconv_snake(s)) FROM ids;
SELECT count(trim(BOTH '_' FROM lower(regexp_replace(regexp_replace(regexp_replace(s, '([A-Z]+)([A-Z][a-z])', '\1_\2', 'g'), '([a-z0-9])([A-Z])', '\1_\2', 'g'), '[^A-Za-z0-9]+', '_', 'g')))) FROM ids;
SELECT count(trim(BOTH '_' FROM lower(regexp_replace(regexp_replace(regexp_replace(s, '([A-Z]+)([A-Z][a-z])', '\1_\2', 'g'), '([a-z0-9])([A-Z])', '\1_\2', 'g'), '[^A-Za-z0-9]+', '_', 'g')))) FROM ids;
SELECT count(trim(BOTH '_' FROM lower(regexp_replace(regexp_replace(regexp_replace(s, '([A-Z]+)([A-Z][a-z])', '\1_\2', 'g'), '([a-z0-9])([A-Z])', '\1_\2', 'g'), '[^A-Za-z0-9]+', '_', 'g')))) FROM ids;
SELECT count(trim(BOTH '_' FROM lower(regexp_replace(regexp_replace(regexp_replace(s, '([A-Z]+)([A-Z][a-z])', '\1_\2', 'g'), '([a-z0-9])([A-Z])', '\1_\2', 'g'), '[^A-Za-z0-9]+', '_', 'g')))) FROM ids;
SELECT count(trim(BOTH '_' FROM lower(regexp_replace(regexp_replace(regexp_replace(s, '([A-Z]+)([A-Z][a-z])', '\1_\2', 'g'), '([a-z0-9])([A-Z])', '\1_\2', 'g'), '[^A-Za-z0-9]+', '_', 'g')))) FROM ids;
