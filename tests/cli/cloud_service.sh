# Sourced by the cloud shell test and the cloud benchmark: a test authority
# and kaleno-cli cloud-serve on 127.0.0.1.

# make_test_ca DIR: ca.crt, and s.crt / s.key for 127.0.0.1, in DIR.
make_test_ca() {
  (cd "$1" &&
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=ca \
      -days 2 -keyout ca.key -out ca.crt &&
    openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=s \
      -keyout s.key -out s.csr &&
    echo "subjectAltName=IP:127.0.0.1" >s.ext &&
    openssl x509 -req -in s.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
      -extfile s.ext -out s.crt) >/dev/null 2>&1
}

# start_cloud_serve CLI ROOT DIR: runs the service on a free port with DIR's
# certificate; sets $server_pid and $base (the cloud address, empty when it
# did not start). Its output goes to DIR/serve.out and DIR/serve.err.
start_cloud_serve() {
  "$1" cloud-serve --root "$2" --listen 127.0.0.1:0 --cert "$3/s.crt" --key "$3/s.key" \
    >"$3/serve.out" 2>"$3/serve.err" &
  server_pid=$!
  base=
  for _ in $(seq 1 300); do
    base=$(sed -n 's/^Úložiště: \(https:.*\)$/\1/p' "$3/serve.out")
    [ -n "$base" ] && return 0
    kill -0 "$server_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
