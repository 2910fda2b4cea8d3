End of input at the prompt: a line end, then the program ends as EXIT
ends it. The word c is CLEARAST, which makes the table valid; the bad
sector added after it is marked and the table saved in block 0 at the end.
@sh rivuzaz-disk create disk.img --cylinders 20 --heads 2
@sh printf 'SMALL 20x2:19:10:19:1:5:1\n-1:0:4\n0\n' > RIVUZAZ.CNF
@args --disk0 disk.img
@stdin



1


format all
yes
c
badsector 10 1 5
@stdout
@include banner
Hexadecimal base address of controller I/O ports [300]: 
Testing Hard Disk Controller

How many drives are attached to your Hard Disk Controller [1]: 
Disk configuration filename [RIVUZAZ.CNF]: Drive Selection Menu
	 1	SMALL 20x2      
Enter drive selection code for unit 0: 
Update Hard Disk driver file (Y/N) [NO]: 
Update Power Down program file (Y/N) [NO]: 
@include help
Cmd: Are you sure (YES/NO) [NO]: 
Formatting logical drive 0...
\rCyl:   0\rCyl:   1\rCyl:   2\rCyl:   3\rCyl:   4\rCyl:   5\rCyl:   6\rCyl:   7\rCyl:   8\rCyl:   9\rCyl:  10\rCyl:  11\rCyl:  12\rCyl:  13\rCyl:  14\rCyl:  15\rCyl:  16\rCyl:  17\rCyl:  18\rCyl:  19
Cmd: 
Cmd: 
Bad sector at Cyl 10, Head 1, Sector 5: appended to AST

Cmd: 
Marking sectors found in AST
@stderr
@status 0
@check rivuzaz-disk show disk.img | grep -q 'cylinder 10 head 1: interleave 7, bad-block IDs: 5'
@check rivuzaz-disk show disk.img | grep -q '1: cylinder 10 head 1 sector 5, alternate block 1'
