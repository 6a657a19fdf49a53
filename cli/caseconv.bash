# bash completion for caseconv: options, then a style, then files.

_caseconv() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local styles="snake kebab constant camel pascal train title dot path lower upper sentence
    screaming-kebab cobol pascal-snake ada flat upper-flat studly ucwords lcfirst"
  local options="-z --null --check --affixes= --separate-numbers --joiner= --acronyms= --locale= --strip-marks -d --delimiter= --csv -f --fields= --header -w --identifiers --hyphenated --language= --from= --keep= -k --json-keys --depth= --exclude= --stop-paths= --ndjson -i --in-place -j --jobs= --rename --no-keep-extension -n --dry-run -v --verbose -r --recursive -h --help -V --version --"
  local i word have_style="" options_ended=""
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -z $options_ended && $word == -- ]]; then
      options_ended=1
    elif [[ -z $options_ended && $word == -?* ]]; then
      continue
    else
      have_style=1
      break
    fi
  done
  COMPREPLY=()
  if [[ -z $options_ended && $cur == -?* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [[ -z $have_style ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$styles" -- "$cur")
  else
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -F _caseconv caseconv
